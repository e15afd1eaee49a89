#include "DemoCatalogue.h"

#include <api/v1/sync_messages.pb.h>
#include <api/v1/table/snapshots.pb.h>
#include <curl/curl.h>
#include <openssl/evp.h>
#include <zlib.h>

#include <stdexcept>

namespace backoffice {
namespace {

constexpr const char* kKey = "demo/all-tables.zlib";
constexpr const char* kStamp = "20261201090000000";

std::string sha256Hex(const std::string& data) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_Digest(data.data(), data.size(), digest, &size, EVP_sha256(), nullptr);
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (unsigned int i = 0; i < size; ++i) {
    out.push_back(kDigits[digest[i] >> 4]);
    out.push_back(kDigits[digest[i] & 15]);
  }
  return out;
}

std::string zlibOf(const std::string& bytes) {
  uLongf size = compressBound(bytes.size());
  std::string out(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                reinterpret_cast<const Bytef*>(bytes.data()), bytes.size(), 9) != Z_OK)
    throw std::runtime_error("cannot compress the demo catalogue");
  out.resize(size);
  return out;
}

// One signed PUT (curl signs it); answers the HTTP status.
long put(const ObjectStore& store, const std::string& path, const std::string& body) {
  CURL* curl = curl_easy_init();
  if (!curl) throw std::runtime_error("curl unavailable");
  const std::string url = store.endpoint + path;
  const std::string user = store.accessKey + ":" + store.secretKey;
  const std::string provider = "aws:amz:" + store.region + ":s3";
  curl_slist* headers =
      curl_slist_append(nullptr, ("x-amz-content-sha256: " + sha256Hex(body)).c_str());
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "PUT");
  curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
  curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl, CURLOPT_USERPWD, user.c_str());
  curl_easy_setopt(curl, CURLOPT_AWS_SIGV4, provider.c_str());
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 5L);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION,
                   +[](char*, std::size_t size, std::size_t count, void*) { return size * count; });
  const CURLcode rc = curl_easy_perform(curl);
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
  if (rc != CURLE_OK)
    throw std::runtime_error("object store " + store.endpoint + ": " + curl_easy_strerror(rc));
  return status;
}

template <class Row>
void stamp(Row* row) {
  row->set_firstregistrantid("admin");
  row->set_firstregistrationdatetime(kStamp);
  row->set_lastreviserid("admin");
  row->set_lastrevisiondatetime(kStamp);
  row->set_statecode("00");
}

api::v1::table::AllTables demoTables() {
  api::v1::table::AllTables t;
  auto* store = t.add_store();
  store->set_storeid("S0001");
  store->set_storename("Demo store");
  stamp(store);
  for (const char* id : {"T0001", "T0002"}) {
    auto* terminal = t.add_storeterminal();
    terminal->set_storeterminalid(id);
    terminal->set_storeid("S0001");
    terminal->set_storeterminalname(std::string("Kiosk ") + id);
    stamp(terminal);
  }
  struct Dish {
    const char* id;
    const char* group;
    const char* name;
    double price;
  };
  const Dish dishes[] = {
      {"I001", "G01", "Bibimbap", 9000},     {"I002", "G01", "Bulgogi", 12000},
      {"I003", "G01", "Kimchi stew", 8500},  {"I004", "G02", "Iced tea", 3000},
      {"I005", "G02", "Sparkling water", 2500},
  };
  for (const char* group : {"G01", "G02"}) {
    auto* g = t.add_itemgroup();
    g->set_itemgroupid(group);
    g->set_itemgroupname(std::string(group) == "G01" ? "Mains" : "Drinks");
    stamp(g);
    auto* menu = t.add_menugroup();
    menu->set_menugroupid(std::string("M") + group);
    menu->set_menugroupname(g->itemgroupname());
    stamp(menu);
    auto* use = t.add_menugroupuse();
    use->set_menugroupid(menu->menugroupid());
    use->set_businesssectioncode("01");
    use->set_useyn(true);
    stamp(use);
  }
  int x = 0;
  for (const Dish& dish : dishes) {
    auto* item = t.add_item();
    item->set_itemid(dish.id);
    item->set_itemgroupid(dish.group);
    item->set_itemname(dish.name);
    item->set_sellingprice(dish.price);
    item->set_applytax1yn("1");
    stamp(item);
    auto* button = t.add_menuitem();
    button->set_menuitemid(std::string("B") + dish.id);
    button->set_menugroupid(std::string("M") + dish.group);
    button->set_itemid(dish.id);
    button->set_locationx(x++);
    stamp(button);
  }
  return t;
}

}  // namespace

void publishDemoCatalogue(BackOfficeSim& sim, const ObjectStore& store) {
  const long created = put(store, "/" + store.bucket, "");
  if (created != 200 && created != 409)
    throw std::runtime_error("object store refused the bucket: HTTP " + std::to_string(created));
  const long stored = put(store, "/" + store.bucket + "/" + kKey,
                          zlibOf(demoTables().SerializeAsString()));
  if (stored != 200)
    throw std::runtime_error("object store refused the snapshot: HTTP " + std::to_string(stored));

  api::v1::S3File reply;
  auto* content = reply.mutable_content();
  content->set_endpoint(store.endpoint);
  content->set_region(store.region);
  content->set_accesskey(store.accessKey);
  content->set_secretkey(store.secretKey);
  content->set_bucket(store.bucket);
  content->set_key(kKey);
  sim.setReply("/api.v1.BusinessService/AllTables", reply);
}

}  // namespace backoffice
