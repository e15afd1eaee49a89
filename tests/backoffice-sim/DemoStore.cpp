/*
 * Installs the demo store's standing replies on a simulator: store S0001 with terminals T0001 and
 * T0002, the login domain, terms texts and two suppliers, each set with setReply on its method
 * path. RegisterApp instead gets a responder that checks the requested store and terminal on every
 * call.
 */
#include "DemoStore.h"

#include <api/v1/inventory.pb.h>
#include <api/v1/sync_messages.pb.h>

namespace backoffice {

void installDemoStore(BackOfficeSim& sim) {
  using namespace api::v1;

  Stores stores;
  auto* store = stores.mutable_content()->add_stores();
  store->set_storeid("S0001");
  store->set_storename("Demo store");
  sim.setReply("/api.v1.BusinessService/GetAvailableStores", stores);

  StoreTerminals terminals;
  for (const char* id : {"T0001", "T0002"}) {
    auto* terminal = terminals.mutable_content()->add_terminals();
    terminal->set_storeid("S0001");
    terminal->set_terminalid(id);
    terminal->set_terminalname(std::string("Kiosk ") + id);
  }
  sim.setReply("/api.v1.BusinessService/GetAvailableTerminals", terminals);

  LoginDomain domains;
  // "demo" is the domain in the default Credentials.
  domains.mutable_content()->add_domain("demo");
  sim.setReply("/api.v1.BusinessService/GetLoginDomains", domains);

  Terms terms;
  terms.mutable_content()->set_software("Demo software terms.");
  terms.mutable_content()->set_service("Demo service terms.");
  terms.mutable_content()->set_personalinfoagreement("Demo personal information agreement.");
  terms.mutable_content()->set_marketinginfoagreement("Demo marketing agreement.");
  sim.setReply("/api.v1.BusinessService/GetTerms", terms);

  ListSupplierResponse suppliers;
  for (const auto& [id, name] :
       {std::pair{"SUP1", "Demo dairy"}, std::pair{"SUP2", "Demo bakery"}}) {
    auto* supplier = suppliers.mutable_content()->add_items();
    supplier->set_id(id);
    supplier->set_name(name);
  }
  // The count matches the two suppliers added above.
  suppliers.mutable_content()->set_count(2);
  sim.setReply("/api.v1.InventoryService/ListSupplier", suppliers);

  // Like the real back office, registration is refused until the kiosk names one of the
  // demo store's terminals (a new kiosk names none): the app then offers the choice.
  sim.setResponder("/api.v1.BusinessService/RegisterApp",
                   [](const std::string& request) -> std::optional<Step> {
                     // Returning nullopt lets the call fall through to the standing reply, which
                     // for registration echoes the request. A request that fails to parse has
                     // empty ids and is refused.
                     AppRegistration registration;
                     registration.ParseFromString(request);
                     const auto& content = registration.content();
                     const bool known = content.storeid() == "S0001" &&
                                        (content.storeterminalid() == "T0001" ||
                                         content.storeterminalid() == "T0002");
                     if (known) return std::nullopt;
                     Step refused;
                     // The refusal keeps gRPC status OK; only the reply header carries result code
                     // EC4001 and its message.
                     refused.resCode = "EC4001";
                     refused.resMessage = "The terminal is not registered for the store";
                     return refused;
                   });
}

}  // namespace backoffice
