// The sync domain's server choice, credentials, client set-up, status, push handler, store
// and terminal choice, pairing and dispatch, against the back-office simulator.
#include <api/v1/sync_messages.pb.h>

#include <filesystem>
#include <map>

#include "Database/BusinessLogic/OperationBL.h"
#include "Database/DatabaseSlots.h"
#include "SyncFixture.h"
#include "Util/DeploymentConfig.h"
#include "Util/MyPrefs.h"
#include "Util/ProcessValues.h"
#include "pelmo/PelmoPayApiPlatform.h"
#include "sync/Connectivity.h"
#include "SyncTesting.h"

namespace pelmo::testing {
namespace {

// Each case sets a region and a stored index, then checks the list size and the answered index. An
// empty region gives six entries and keeps 1. "ALL" also has six entries, so a stored 6 is one
// past the last and is reset to 0. "DEV_KZ" has two entries, so 2 is reset to 0 while 1 stays.
// "VPOS" has a single entry and answers 0. The last check shows the answered index is also written
// back to the preferences.
TEST_F(SyncCoreTest, ListServersAnswersTheRegionsListAndResetsAnIndexOutsideIt) {
  struct Case {
    std::string region;
    std::int64_t stored;
    std::size_t entries;
    std::int64_t index;  // answered and stored afterwards
  };
  for (const Case& c : {Case{"", 1, 6, 1}, Case{"ALL", 6, 6, 0}, Case{"DEV_KZ", 2, 2, 0},
                        Case{"DEV_KZ", 1, 2, 1}, Case{"VPOS", 0, 1, 0}}) {
    SCOPED_TRACE(c.region + " " + std::to_string(c.stored));
    // State is changed inside onEngine before each call, as everywhere in this file, so the
    // command sees the region and index set for this case.
    onEngine([&] {
      serverRegion = c.region;
      prefs().setServerIndex(c.stored);
    });
    const Json answer = invoke("sync.listServers");
    ASSERT_EQ(Pelmo::resCode(answer), 200) << text(answer);
    const Json& content = answer["content"];
    EXPECT_EQ(content["labels"].size(), c.entries);
    EXPECT_EQ(content["urls"].size(), c.entries);
    EXPECT_EQ(content["index"], c.index);
    EXPECT_EQ(read([] { return prefs().serverIndex(); }), c.index);
  }
  // With the region cleared, the first entry is checked against a fixed label and the simulator's
  // gRPC address, the address the other tests reach.
  onEngine([] { serverRegion.clear(); });
  const Json all = invoke("sync.listServers");
  EXPECT_EQ(all["content"]["labels"][0], "\uAC1C\uBC1C\uC11C\uBC84 (DEV)");
  EXPECT_EQ(all["content"]["urls"][0], sim_.grpcUrl());
}

TEST_F(SyncCoreTest, ListServersAnswersIndexZeroWhenTheSelectedUrlIsInNoEntry) {
  // Two entries with the same address: the first one that carries it is answered.
  onEngine([&] {
    // Both named entries get the same auth and gRPC addresses, so indices 0 and 1 lead to one URL.
    DeploymentConfig::set(std::nullopt, {{"development", {sim_.authUrl(), sim_.grpcUrl()}},
                                         {"kzDevelopment", {sim_.authUrl(), sim_.grpcUrl()}}});
    prefs().setServerIndex(1);
  });
  // The stored index is 1 but the answer is 0. The index is found again from the selected address
  // rather than taken from the preference.
  EXPECT_EQ(invoke("sync.listServers")["content"]["index"], 0);
  onEngine([] { prefs().setServerIndex(2); });  // an entry without a configured address
  // Index 2 has no configured address in this two-entry configuration, so no entry carries the
  // selected URL and 0 is answered.
  EXPECT_EQ(invoke("sync.listServers")["content"]["index"], 0);
}

// Without a domain parameter, setAuth fetches the login domains and stores the first of the
// answered list, here "first". With a domain parameter it stores that value and asks nothing.
TEST_F(SyncCoreTest, SetAuthStoresTheValuesAndAsksTheFirstDomainOnlyWithoutOne) {
  setDomains({"first", "second"});
  Json params = {{"serverIndex", 0}, {"userType", "store"}, {"loginId", "kiosk"},
                 {"password", "pw-1"}};
  Json answer = invoke("sync.setAuth", params);
  ASSERT_EQ(Pelmo::resCode(answer), 200) << text(answer);
  EXPECT_EQ(read([] { return OperationBL::instance().getLoginDomain(); }), "first");
  EXPECT_EQ(read([] { return OperationBL::instance().getUserType(); }), "store");
  EXPECT_EQ(read([] { return OperationBL::instance().getLoginPassword(); }), "pw-1");
  // Asked directly, before any login: no bearer, once.
  const auto asked = sim_.received(kDomains);
  // A single request to the domains path shows the lookup happened once and was not retried.
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].authorization, "");
  EXPECT_EQ(asked[0].as<api::v1::Empty>().common().targetapi(), "business.getLoginDomains");

  // A given domain, the empty one included, is stored unasked; a password without a login
  // id is kept under the login id stored before.
  answer = invoke("sync.setAuth", {{"domain", ""}, {"password", "pw-2"}});
  ASSERT_EQ(Pelmo::resCode(answer), 200) << text(answer);
  // The count is still one, so the empty domain given in this call was stored without a lookup.
  EXPECT_EQ(sim_.received(kDomains).size(), 1u);
  EXPECT_EQ(read([] { return OperationBL::instance().getLoginDomain(); }), "");
  EXPECT_EQ(read([] { return OperationBL::instance().getLoginId(); }), "kiosk");
  EXPECT_EQ(read([] { return OperationBL::instance().getLoginPassword(); }), "pw-2");
  // The password is never kept in the clear.
  EXPECT_EQ(read([] { return prefs().loginPassword(); }).find("pw-2"), std::string::npos);
}

// Three different lookup failures each answer 500 with their own marker in the message. The login
// id given in the same call is still stored, so the values are stored before the lookup is tried.
// Only the domain is left untouched.
TEST_F(SyncCoreTest, SetAuthFailsWhenTheDomainsCannotBeHadAndKeepsWhatItStored) {
  // A known domain is stored first so each case can show that a failed lookup leaves it unchanged.
  onEngine([] { OperationBL::instance().setLoginDomain("kept"); });
  struct Case {
    std::string name;
    std::function<void()> arrange;
    std::string inMessage;
  };
  const std::vector<Case> cases = {
      {"unavailable",
       [&] { sim_.script(kDomains, {statusStep(grpc::StatusCode::UNAVAILABLE, "down")}); },
       "[EC9999]"},
      {"no domains", [&] { setDomains({}); }, "no login domain"},
      {"unreachable",
       [&] {
         // Both addresses point at loopback port 1, which the simulator does not serve. The
         // failure then comes from the gRPC transport rather than from a server answer.
         onEngine([] {
           DeploymentConfig::set(std::nullopt, {{"development", {"http://127.0.0.1:1",
                                                                 "http://127.0.0.1:1"}}});
         });
       },
       "GRpcException"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cases run in order and their set-up is not undone. The case that repoints the configuration
    // comes last, so the earlier cases still reach the simulator.
    c.arrange();
    const Json answer = invoke("sync.setAuth", {{"loginId", "id-" + c.name}});
    EXPECT_EQ(Pelmo::resCode(answer), 500) << text(answer);
    EXPECT_NE(Pelmo::resMessage(answer).find(c.inMessage), std::string::npos) << text(answer);
    // "id-" plus the case name is stored even though the call answered 500.
    EXPECT_EQ(read([] { return OperationBL::instance().getLoginId(); }), "id-" + c.name);
    EXPECT_EQ(read([] { return OperationBL::instance().getLoginDomain(); }), "kept");
  }
}

// Each case carries one parameter of the wrong type or lacks a required one. Examples are a string
// or fractional serverIndex, a numeric loginId, a boolean password, and a missing or numeric
// storeId. Every case must answer 500 with "Parameter" in the message and leave the login id,
// store id and server index as they were. The first case includes a valid loginId "after", so the
// check runs before anything is stored.
TEST_F(SyncCoreTest, BadParametersChangeNothing) {
  onEngine([] {
    OperationBL::instance().setLoginId("before");
    OperationBL::instance().setStoreId("S0");
  });
  struct Case {
    std::string command;
    Json params;
  };
  for (const Case& c : {Case{"sync.setAuth", {{"serverIndex", "1"}, {"loginId", "after"}}},
                        Case{"sync.setAuth", {{"loginId", 7}, {"domain", ""}}},
                        Case{"sync.setAuth", {{"serverIndex", 1.5}, {"domain", ""}}},
                        Case{"sync.setAuth", {{"loginId", "after"}, {"password", false}}},
                        Case{"sync.getAuthStore", Json::object()},
                        Case{"sync.getAuthStore", nullptr},
                        Case{"sync.getAuthStore", {{"storeId", 12}}},
                        Case{"sync.getRegistrationInfo", Json::object()},
                        Case{"sync.registerApp", {{"storeId", "S9"}, {"storeTerminalId", 3}}}}) {
    SCOPED_TRACE(c.command + " " + c.params.dump());
    const Json answer = invoke(c.command, c.params);
    EXPECT_EQ(Pelmo::resCode(answer), 500) << text(answer);
    EXPECT_NE(Pelmo::resMessage(answer).find("Parameter"), std::string::npos) << text(answer);
    EXPECT_EQ(read([] { return OperationBL::instance().getLoginId(); }), "before");
    EXPECT_EQ(read([] { return OperationBL::instance().getStoreId(); }), "S0");
    EXPECT_EQ(read([] { return prefs().serverIndex(); }), 0);
  }
  // No request reached the domains or terminals paths, so validation failed before any server
  // call.
  EXPECT_TRUE(sim_.received(kDomains).empty());
  EXPECT_TRUE(sim_.received(kTerminals).empty());
  // The store id is cleared so later tests start without a selected store.
  onEngine([] { OperationBL::instance().setStoreId(""); });
}

// Before any login, getAuth answers empty password and token. After setAuth and login, both are
// masked as eight asterisks. clearAuth empties the user type, login id, domain, password and store
// id. It keeps the client's token, the server index 1, and the terminal remembered for store S5.
TEST_F(SyncCoreTest, GetAuthMasksThePasswordAndTokenAndClearAuthKeepsTokenIndexAndTerminal) {
  Json answer = invoke("sync.getAuth");
  EXPECT_EQ(answer["content"]["password"], "");
  EXPECT_EQ(answer["content"]["token"], "");

  invoke("sync.setAuth", {{"serverIndex", 1},
                          {"userType", "store"},
                          {"loginId", "kiosk"},
                          {"password", "secret-pw"},
                          {"domain", "demo"}});
  // The terminal is stored after the store, so T5 is remembered for S5. Reselecting S5 below
  // brings it back.
  onEngine([] {
    OperationBL::instance().setStoreId("S5");
    OperationBL::instance().setStoreTerminalId("T5");
  });
  ASSERT_TRUE(login());
  answer = invoke("sync.getAuth");
  EXPECT_EQ(answer["content"],
            (Json{{"userType", "store"}, {"loginId", "kiosk"}, {"domain", "demo"},
                  {"password", "********"}, {"token", "********"}}));

  // Pelmo::invoke is called directly to see the Reply itself. clearAuth is answered within the
  // call, unlike the commands checked in the dispatch test.
  const Reply reply = onEngine([] { return Pelmo::invoke("sync.clearAuth"); });
  EXPECT_TRUE(reply.isImmediate());
  EXPECT_EQ(Pelmo::resCode(reply.value()), 200);
  answer = invoke("sync.getAuth");
  EXPECT_EQ(answer["content"], (Json{{"userType", ""}, {"loginId", ""}, {"domain", ""},
                                     {"password", ""}, {"token", "********"}}));
  EXPECT_EQ(read([] { return OperationBL::instance().getStoreId(); }), "");
  EXPECT_EQ(read([] { return prefs().serverIndex(); }), 1);
  // The token is still held after clearAuth, which is why getAuth above still masks it.
  EXPECT_TRUE(read([] { return client().token().has_value(); }));
  onEngine([] { OperationBL::instance().setStoreId("S5"); });
  EXPECT_EQ(read([] { return OperationBL::instance().getStoreTerminalId(); }), "T5");
  onEngine([] { OperationBL::instance().setStoreId(""); });
}

// S7 with T7 and then S1 with T1 are stored, so S1 is current and S7 remembers T7. An empty id and
// the current id both answer 200 and keep S1. "../S7" and "S 7" are refused with 400 "Invalid
// storeId" and change nothing. A plain "S7" switches the store and answers its remembered terminal
// T7. Employee E1 is reported in every answer.
TEST_F(SyncCoreTest, GetAuthStoreStoresOnlyANewPlainStoreId) {
  onEngine([] {
    OperationBL& o = OperationBL::instance();
    o.setStoreId("S7");
    o.setStoreTerminalId("T7");
    o.setStoreId("S1");
    o.setStoreTerminalId("T1");
    o.setEmployeeId("E1");
  });
  struct Case {
    std::string storeId;
    std::int64_t code;
    std::string stored, terminal;
  };
  for (const Case& c : {Case{"", 200, "S1", "T1"}, Case{"S1", 200, "S1", "T1"},
                        Case{"../S7", 400, "S1", "T1"}, Case{"S 7", 400, "S1", "T1"},
                        Case{"S7", 200, "S7", "T7"}}) {
    SCOPED_TRACE(c.storeId);
    const Json answer = invoke("sync.getAuthStore", {{"storeId", c.storeId}});
    EXPECT_EQ(Pelmo::resCode(answer), c.code) << text(answer);
    if (c.code == 200) {
      EXPECT_EQ(answer["content"],
                (Json{{"storeId", c.stored}, {"storeTerminalId", c.terminal}, {"employeeId", "E1"}}));
    } else {
      EXPECT_EQ(Pelmo::resMessage(answer), "Invalid storeId");
    }
    EXPECT_EQ(read([] { return OperationBL::instance().getStoreId(); }), c.stored);
  }
  onEngine([] { OperationBL::instance().setStoreId(""); });
}

TEST_F(SyncCoreTest, InitGrpcPointsTheClientAtTheServerAndTellsThePlatformWithoutThePassword) {
  // The recording platform captures each platform call by name for the checks below.
  RecordingPlatform platform;
  onEngine([&] {
    OperationBL& o = OperationBL::instance();
    o.setUserType("1");
    o.setLoginId("kiosk");
    o.setLoginPassword("kiosk-demo");
    o.setLoginDomain("demo");
    o.setStoreTerminalId("T9");
    // The client is first pointed somewhere else, so the later checks prove that initGrpc
    // repointed it.
    client().setUrl("http://127.0.0.1:1");  // somewhere else first
  });
  LogCapture log;
  const Json answer = invoke("sync.initGrpc");
  ASSERT_EQ(Pelmo::resCode(answer), 200) << text(answer);
  // The platform call may arrive after the command's answer, so it is polled for.
  ASSERT_TRUE(eventually([&] { return !platform.calls("ext.init").empty(); }));
  const Json init = platform.calls("ext.init").front();
  EXPECT_EQ(init["apiUrl"], sim_.grpcUrl());
  // The auth URL sent to the platform is the configured auth address with "/v2/auth" appended.
  EXPECT_EQ(init["authUrl"], sim_.authUrl() + "/v2/auth");
  EXPECT_EQ(init["loginId"], "kiosk");
  EXPECT_EQ(init["password"], "kiosk-demo");  // the platform side needs it
  // The client's source address becomes the stored terminal id T9.
  EXPECT_EQ(read([] { return client().source().address.value_or(""); }), "T9");
  for (const std::string& line : log.lines())
    EXPECT_EQ(line.find("kiosk-demo"), std::string::npos) << line;
  // ext.init is logged at least once, yet the loop above shows that no log line contains the
  // password.
  EXPECT_GT(countIn(log, "ext.init"), 0);

  // The first call has no token; the installed re-login obtains one with the stored
  // credentials and the call is repeated once.
  sim_.setReply(kStores, api::v1::Stores());
  const Json stores = invoke("sync.getAvailableStores");
  EXPECT_EQ(Pelmo::resCode(stores), 200) << text(stores);
  const auto calls = sim_.received(kStores);
  // The first request carries no token and is not accepted. The re-login then fetches a token and
  // the request is sent again, so exactly two calls reach the simulator.
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_FALSE(calls[0].accepted);
  EXPECT_TRUE(calls[1].accepted);
  // No token the simulator issued appears in any log line.
  for (const std::string& line : log.lines())
    for (const std::string& token : sim_.issuedTokens())
      EXPECT_EQ(line.find(token), std::string::npos) << line;
  onEngine([] { OperationBL::instance().setStoreTerminalId(""); });
}

// networkStatus is the connectivity query's answer, and a query that throws counts as offline.
// syncStatus is the stored flag only while online, so an offline device with the flag set still
// answers false. syncLastTime is echoed from the preferences in every case.
TEST_F(SyncCoreTest, StatusIsOfflineWheneverTheConnectivityQuerySaysSoOrFails) {
  struct Case {
    std::string name;
    Connectivity::Query query;
    bool stored;
    bool network, sync;
  };
  const std::vector<Case> cases = {
      {"online, synced", [] { return true; }, true, true, true},
      {"online, not synced", [] { return true; }, false, true, false},
      {"offline", [] { return false; }, true, false, false},
      {"query fails", []() -> bool { throw std::runtime_error("no netlink"); }, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The case's query is installed only while this object lives, so each iteration starts from
    // its own answer.
    ScopedConnectivity connectivity(c.query);
    onEngine([&] {
      prefs().setIsSync(c.stored);
      prefs().setLastSyncTime("20261214120000");
    });
    const Json answer = invoke("sync.getStatus");
    EXPECT_EQ(answer["content"], (Json{{"networkStatus", c.network},
                                       {"syncStatus", c.sync},
                                       {"syncLastTime", "20261214120000"}}));
  }
}

// A back office on this machine (the demo run, a test peer) is reachable without any network
// interface, so the platform's answer counts it as online; a remote one still needs one.
TEST_F(SyncCoreTest, ABackOfficeOnThisMachineCountsAsOnline) {
  const std::pair<const char*, bool> urls[] = {
      {"http://127.0.0.1:8080", true},         {"http://localhost/api", true},
      {"https://[::1]:9", true},               {"http://127.0.0.1", true},
      {"http://10.0.0.1:80", false},           {"https://back.office.example:443", false},
      {"http://127.0.0.1.example.com", false}, {"http://user@127.0.0.1", false},
      {"127.0.0.1:80", false},                 {"", false}};
  for (const auto& [url, loopback] : urls) EXPECT_EQ(Connectivity::isLoopbackUrl(url), loopback) << url;

  bool onLoopback = false;
  onEngine([&] { onLoopback = Connectivity::serversOnLoopback(); });
  // The fixture's configuration puts both simulator addresses on loopback, so the check is true
  // here.
  EXPECT_TRUE(onLoopback) << "the simulator's addresses";
  onEngine([&] {
    // Only one of the two addresses on this machine: a remote server after all.
    DeploymentConfig::set(std::nullopt, {{"development", {"http://127.0.0.1:1", "http://10.1.2.3:1"}},
                                         {"kzDevelopment", {"http://10.1.2.3:1", "http://127.0.0.1:1"}}});
    // Each entry mixes one loopback and one remote address, and the check answers false.
    onLoopback = Connectivity::serversOnLoopback();
    // The simulator addresses are restored inside the same call, so no later test sees the mixed
    // configuration.
    DeploymentConfig::set(std::nullopt, {{"development", {sim_.authUrl(), sim_.grpcUrl()}},
                                         {"kzDevelopment", {sim_.authUrl(), sim_.grpcUrl()}}});
  });
  EXPECT_FALSE(onLoopback);
}

TEST_F(SyncCoreTest, APushMessageIsAcknowledgedWhenItHasAnIdAndHandedOn) {
  ASSERT_TRUE(login());
  Events events({"NOTICE"});
  const Json withId = {{"data", {{"id", "M1"}, {"from2", "office"}, {"to", "T1"},
                                 {"data", "{\"cmd\":\"hello\"}"}}},
                       {"notification", {{"title", "Hi"}, {"body", "Text"},
                                         {"android", {{"priority", "high"}}}}}};
  const Json withoutId = {{"data", {{"data", "{}"}}}, {"notification", {{"title", "T"}}}};
  auto sync = std::make_shared<Sync>();
  // Three pushes are handed in: null, one with an id and one without. Only the last two produce
  // events, so null is dropped.
  onEngine([&] {
    sync->_sendEvent(nullptr);
    sync->_sendEvent(withId);
    sync->_sendEvent(withoutId);
  });
  ASSERT_TRUE(eventually([&] { return events.seen().size() == 2; }));
  // Only the push with an id is acknowledged, so a single acknowledgement reaches the state path.
  ASSERT_TRUE(eventually([&] { return sent<api::v1::Notification>(kState).size() == 1; }));
  const auto ack = sent<api::v1::Notification>(kState).front();
  EXPECT_EQ(ack.content().id(), "M1");
  EXPECT_EQ(ack.common().rescode(), "200");
  EXPECT_EQ(ack.common().resmessage(), "received (firebase)");
  const auto seen = events.seen();
  // The event maps data.from2 to "from" and the notification body to "content". It also turns an
  // Android priority of "high" into urgent true.
  EXPECT_EQ(seen[0].second, (Json{{"id", "M1"}, {"from", "office"}, {"to", "T1"}, {"title", "Hi"},
                                  {"content", "Text"}, {"data", "{\"cmd\":\"hello\"}"},
                                  {"urgent", true}}));
  // Fields missing from the push come out as null. Urgent defaults to false.
  EXPECT_EQ(seen[1].second, (Json{{"id", nullptr}, {"from", nullptr}, {"to", nullptr},
                                  {"title", "T"}, {"content", nullptr}, {"data", "{}"},
                                  {"urgent", false}}));
}

// The server's lists are scripted once, and each query must answer them renamed but in server
// order, S2 before S1.
TEST_F(SyncCoreTest, StoreTerminalAndTermsQueriesAnswerTheServersListsAndRefusals) {
  ASSERT_TRUE(login());
  api::v1::Stores stores;
  for (const char* id : {"S2", "S1"}) {
    auto* s = stores.mutable_content()->add_stores();
    s->set_storeid(id);
    s->set_storename(std::string("Store ") + id);
  }
  sim_.setReply(kStores, stores);
  api::v1::StoreTerminals terminals;
  auto* t = terminals.mutable_content()->add_terminals();
  t->set_storeid("S1");
  t->set_terminalid("T1");
  t->set_terminalname("Kiosk 1");
  sim_.setReply(kTerminals, terminals);
  api::v1::Terms terms;
  terms.mutable_content()->set_software("soft");
  terms.mutable_content()->set_service("serv");
  terms.mutable_content()->set_personalinfoagreement("pers");
  terms.mutable_content()->set_marketinginfoagreement("mark");
  sim_.setReply(kTerms, terms);

  // Stores keep the server's order. They are not sorted by id.
  EXPECT_EQ(invoke("sync.getAvailableStores")["content"],
            (Json{{{"storeId", "S2"}, {"storeName", "Store S2"}},
                  {{"storeId", "S1"}, {"storeName", "Store S1"}}}));
  EXPECT_EQ(invoke("sync.getAvailableTerminals")["content"],
            (Json{{{"storeId", "S1"}, {"terminalId", "T1"}, {"terminalName", "Kiosk 1"}}}));
  // This request with storeId S1 is the one whose device types are checked below.
  invoke("sync.getAvailableTerminals", {{"storeId", "S1"}});
  const Json termsMap = {{"softwareTerms", "soft"}, {"serviceTerms", "serv"},
                         {"personalInfoAgreement", "pers"}, {"marketingInfoAgreement", "mark"}};
  EXPECT_EQ(invoke("sync.getTerms")["content"], termsMap);
  Json info = termsMap;
  info["storeTerminals"] = Json{{{"storeId", "S1"}, {"id", "T1"}, {"name", "Kiosk 1"}}};
  // Registration info is the terms map plus the store's terminals, with terminalId and
  // terminalName renamed to id and name.
  EXPECT_EQ(invoke("sync.getRegistrationInfo", {{"storeId", "S1"}})["content"], info);

  const auto asked = sent<api::v1::StoreId>(kTerminals);
  // Three terminal requests were made: two getAvailableTerminals calls and the one inside
  // getRegistrationInfo. The first was sent without a store id, so an empty id went out.
  ASSERT_EQ(asked.size(), 3u);
  EXPECT_EQ(asked[0].content().storeid(), "");
  EXPECT_EQ(asked[1].content().storeid(), "S1");
  // A test run asks for the terminals of kinds "01" and "03".
  EXPECT_EQ(std::vector<std::string>(asked[1].content().devicetypes().begin(),
                                     asked[1].content().devicetypes().end()),
            (std::vector<std::string>{"01", "03"}));
  EXPECT_EQ(asked[1].common().targetapi(), "business.getAvailableTerminals");

  // Refusals keep the server's code as sent; a failed terminal query asks no terms.
  struct Case {
    std::string command, path;
    backoffice::Step step;
    std::string message;
  };
  // The terms count is taken before the refusals so the final check can count only new calls.
  const std::size_t termsBefore = sim_.received(kTerms).size();
  for (const Case& c :
       {Case{"sync.getAvailableStores", kStores, resultStep("16", "no"),
             "GRpcException: [16] no"},
        Case{"sync.getTerms", kTerms, resultStep("14", "later"),
             "GRpcException: [14] later"},
        Case{"sync.getAvailableTerminals", kTerminals, resultStep("EC0000", "x"),
             "GRpcException: [EC0000] x"},
        Case{"sync.getRegistrationInfo", kTerminals, resultStep("99", "y"),
             "GRpcException: [99] y"},
        Case{"sync.getAvailableStores", kStores,
             replyStep(api::v1::Stores().SerializeAsString()), "GRpcException: [] "}}) {
    SCOPED_TRACE(c.command);
    sim_.script(c.path, {c.step});
    const Json answer = invoke(c.command, {{"storeId", "S1"}});
    EXPECT_EQ(Pelmo::resCode(answer), 500);
    EXPECT_EQ(Pelmo::resMessage(answer), c.message);
  }
  // getRegistrationInfo failed at its terminals request and made no terms request.
  EXPECT_EQ(sim_.received(kTerms).size(), termsBefore + 1);  // only getTerms' own call
}

TEST_F(SyncCoreTest, TheKioskAsksForKioskTerminalsUnlessTheDeviceIsAK9) {
  ASSERT_TRUE(login());
  struct Case {
    std::int64_t k9Code;
    std::vector<std::string> types;
  };
  // When the device domain's isK9 answers 500, the request carries type "02". When it answers 200,
  // the types are "01" and "03".
  for (const Case& c : {Case{500, {"02"}}, Case{200, {"01", "03"}}}) {
    SCOPED_TRACE(c.k9Code);
    // The device domain answers every call with the case's code and records the called method
    // names.
    auto device = std::make_shared<AnsweringDomain>(Utils::bizResponse(c.k9Code, "k9?"));
    ScopedDomain slot("device", device);
    RecordingPlatform platform;  // leaves the test run
    invoke("sync.getAvailableTerminals", {{"storeId", "S1"}});
    const auto asked = sent<api::v1::StoreId>(kTerminals);
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(std::vector<std::string>(asked.back().content().devicetypes().begin(),
                                       asked.back().content().devicetypes().end()),
              c.types);
    // Each case calls isK9 exactly once and calls no other device method.
    EXPECT_EQ(read([&] { return device->methods; }), std::vector<std::string>{"isK9"});
  }
}

TEST_F(SyncCoreTest, RegisterAppPairsLocallyAndRefusesAStoreIdThatIsNoPlainId) {
  // The current POS database is kept so it can be put back at the end.
  const auto world = read([] { return posDatabaseSlot.shared(); });
  onEngine([] {
    OperationBL& o = OperationBL::instance();
    o.setStoreId("P1");
    o.setStoreTerminalId("PT1");
    // P1 is stored with PT1, then P0 becomes current with no terminal, matching the current
    // globals set next.
    o.setStoreId("P0");
    currentStoreId = "P0";
    currentStoreTerminalId = "";
  });
  struct Case {
    std::string name;
    Json params;
    std::int64_t code;
    std::string store, terminal;  // stored and current afterwards
  };
  // Cases run in order, and each one starts from what the case before it left. An empty, missing
  // or null parameter map keeps P0. A path-like store id is refused. Choosing P1 restores its
  // earlier terminal PT1. A terminal alone is stored under the current store. A new store P2
  // starts with no terminal.
  const std::vector<Case> cases = {
      {"nothing", Json::object(), 200, "P0", ""},
      {"empty texts", {{"storeId", ""}, {"storeTerminalId", ""}}, 200, "P0", ""},
      {"null map", nullptr, 200, "P0", ""},
      {"path in the store id", {{"storeId", "../P1"}, {"storeTerminalId", "X"}}, 400, "P0", ""},
      {"store with a terminal chosen before", {{"storeId", "P1"}}, 200, "P1", "PT1"},
      {"terminal only", {{"storeTerminalId", "PT2"}}, 200, "P1", "PT2"},
      {"new store", {{"storeId", "P2"}}, 200, "P2", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Reply reply = onEngine([&] { return Pelmo::invoke("sync.registerApp", c.params); });
    ASSERT_TRUE(reply.isImmediate());
    EXPECT_EQ(Pelmo::resCode(reply.value()), c.code) << text(reply.value());
    if (c.code == 400) {
      EXPECT_EQ(Pelmo::resMessage(reply.value()), "Invalid storeId");
    }
    // registerApp answers before its follow-up work finishes, so the engine is drained before the
    // stored and current values are compared.
    drainEngine();
    EXPECT_EQ(read([] { return OperationBL::instance().getStoreId(); }), c.store);
    EXPECT_EQ(read([] { return currentStoreId; }), c.store);
    EXPECT_EQ(read([] { return currentStoreTerminalId; }), c.terminal);
    EXPECT_EQ(read([] { return OperationBL::instance().getStoreTerminalId(); }), c.terminal);
  }
  // The chosen store's database was opened after the answer.
  EXPECT_TRUE(eventually([] {
    // The database is opened after the answer, so its file name is polled. The file for store P2
    // is named "pandro-P2.db".
    return onEngine([] {
      return posDatabaseSlot.hasValue() &&
             std::filesystem::path(posDatabaseSlot.get().database().path()).filename() ==
                 "pandro-P2.db";
    });
  }));
  // The store id and the saved database are restored for later tests.
  onEngine([&] {
    OperationBL::instance().setStoreId("");
    posDatabaseSlot.set(world);
  });
}

TEST_F(SyncCoreTest, DispatchServesExactNamesAndAnswersOnlyTwoCommandsAtOnce) {
  // Names match exactly. Upper-case, lower-case and otherwise unknown names, and the empty name,
  // all answer 501 "Not implemented".
  for (const char* name : {"LISTSERVERS", "listservers", "DownloadSales", "uploadnow",
                           "nothing", ""}) {
    SCOPED_TRACE(name);
    const Json answer = invoke(std::string("sync.") + name);
    EXPECT_EQ(Pelmo::resCode(answer), 501);
    EXPECT_EQ(Pelmo::resMessage(answer), "Not implemented");
  }
  for (const char* name : {"listServers", "getAuth", "getStatus", "initGrpc"}) {
    SCOPED_TRACE(name);
    // These four commands are not answered within the call. Each is drained so its late answer
    // cannot reach the next iteration.
    const bool immediate =
        onEngine([&] { return Pelmo::invoke(std::string("sync.") + name).isImmediate(); });
    EXPECT_FALSE(immediate);
    drainEngine();
  }
}

// A refusal while downloading tables yields a fixed message, not the "GRpcException: [code]" text
// the queries above report.
TEST_F(SyncCoreTest, DownloadTablesAnswersFailToLoadDataWhenTheServerRefuses) {
  ASSERT_TRUE(login());
  sim_.script(kAllTables, {resultStep("99", "no")});
  const Json answer = invoke("sync.downloadTables");
  EXPECT_EQ(Pelmo::resCode(answer), 500);
  EXPECT_EQ(Pelmo::resMessage(answer), "Fail to load data");
}

TEST_F(SyncCoreTest, PlatformHandOffsNameThePayAppPackage) {
  RecordingPlatform platform;
  onEngine([&] {
    auto method = [&](const std::string& id, const std::string& package) {
      // Each payment method is basic data whose fourth field holds the package name, plus an
      // enabled PAY setting.
      world_.basicData("PAY_MTHD", id, {{1, "1"}, {2, "TID|PACKAGE"}, {3, "T1"}, {4, package}}, id);
      world_.setting("PAY", id, {{1, "1"}});
    };
    method("PM-CARD", "com.pay.card");
    method("PM-QR", "com.pay.qr");
  });
  struct Case {
    std::string command;
    Json params;
    std::string call;
    Json package;
  };
  // startApp without a package sends the default package. intentSend uses a given package first,
  // or else the package of the given payment method. An unknown method or no parameters send a
  // null package. The platform's answer is passed back unchanged.
  for (const Case& c :
       {Case{"sync.startApp", nullptr, "sync.startApp", Sync::kDefaultPayAppPackage},
        Case{"sync.startApp", {{"packageName", "x.y"}}, "sync.startApp", "x.y"},
        Case{"sync.intentSend", {{"packageName", "given"}}, "sync.intentSend", "given"},
        Case{"sync.intentSend", {{"paymentMethodCode", "PM-QR"}}, "sync.intentSend", "com.pay.qr"},
        Case{"sync.intentSend", {{"paymentMethodCode", "NONE"}}, "sync.intentSend", nullptr},
        Case{"sync.intentSend", Json::object(), "sync.intentSend", nullptr}}) {
    SCOPED_TRACE(c.command + " " + c.params.dump());
    platform.answer(c.call, Utils::bizResponse(201, "handed", {{"k", "v"}}));
    const Json answer = invoke(c.command, c.params);
    EXPECT_EQ(answer, Utils::bizResponse(201, "handed", {{"k", "v"}}));
    const auto calls = platform.calls(c.call);
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back(), (Json{{"packageName", c.package}}));
  }
}

TEST_F(SyncCoreTest, SetEmployeeStoresTheGivenValuesAndSetsUpTheTerminalInformation) {
  onEngine([] { OperationBL::instance().setEmployeeId("E0"); });
  // A numeric employee id is refused with 500, and E0 stays stored.
  const Json bad = invoke("sync.setEmployee", {{"employeeId", 9}});
  EXPECT_EQ(Pelmo::resCode(bad), 500);
  EXPECT_EQ(read([] { return OperationBL::instance().getEmployeeId(); }), "E0");

  const Json answer = invoke("sync.setEmployee", {{"employeeId", "E9"}, {"employeeName", "Kim"}});
  EXPECT_EQ(Pelmo::resCode(answer), 200) << text(answer);
  EXPECT_EQ(read([] { return OperationBL::instance().getEmployeeId(); }), "E9");
  // The terminal information was set up again from the preferences.
  EXPECT_EQ(read([] { return currentStoreTerminalId; }),
            read([] { return OperationBL::instance().getStoreTerminalId(); }));
  // A call without parameters answers 200 and keeps E9.
  EXPECT_EQ(Pelmo::resCode(invoke("sync.setEmployee")), 200);
  EXPECT_EQ(read([] { return OperationBL::instance().getEmployeeId(); }), "E9");
}

}  // namespace
}  // namespace pelmo::testing
