/*
 * Builds the demo store's catalogue as an AllTables snapshot, draws its pictures as PNGs, uploads
 * both to an S3-compatible store through SigV4-signed PUTs made by curl, and then points the
 * simulator's AllTables reply at the snapshot. publishDemoCatalogue sets the order of work:
 * bucket, pictures, snapshot, then reply. demoTables links its rows through shared ids (item
 * group, menu group, item, option group, template, basic data), and each row passes through stamp
 * so they all carry the same audit fields. The picture URLs in the tables are built from the same
 * endpoint, bucket and pictureKey that publishPictures uploads to, so the two must change
 * together.
 */
#include "DemoCatalogue.h"

#include <api/v1/sync_messages.pb.h>
#include <api/v1/table/snapshots.pb.h>
#include <curl/curl.h>
#include <openssl/evp.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <tuple>
#include <utility>

namespace backoffice {
namespace {

// The snapshot's object key. publishDemoCatalogue both uploads to it and names it in the AllTables
// reply, so the two uses share this one constant.
constexpr const char* kKey = "demo/all-tables.zlib";
// The registration and revision time that stamp writes on every catalogue row.
constexpr const char* kStamp = "20261201090000000";

// Hashes with OpenSSL's one-shot EVP_Digest and writes each byte as two lowercase hex digits, high
// nibble first. A 32-byte SHA-256 digest gives 64 characters, and a byte 0xA3 becomes "a3".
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
  // compressBound gives the largest output compress2 can produce for this input, so the buffer
  // never runs short. compress2 then overwrites size with the bytes actually written, and the
  // resize trims to that.
  uLongf size = compressBound(bytes.size());
  std::string out(size, '\0');
  // Level 9 is zlib's strongest compression; any result other than Z_OK aborts the publish with an
  // exception.
  if (compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                reinterpret_cast<const Bytef*>(bytes.data()), bytes.size(), 9) != Z_OK)
    throw std::runtime_error("cannot compress the demo catalogue");
  out.resize(size);
  return out;
}

// One signed PUT (curl signs it); answers the HTTP status.
long put(const ObjectStore& store, const std::string& path, const std::string& body) {
  // Uses a fresh easy handle per request. The handle and the header list are freed before a curl
  // error is turned into an exception, so both paths release them.
  CURL* curl = curl_easy_init();
  if (!curl) throw std::runtime_error("curl unavailable");
  const std::string url = store.endpoint + path;
  const std::string user = store.accessKey + ":" + store.secretKey;
  // curl's SigV4 provider string. It signs with the store's region and the s3 service, taking the
  // access and secret key from the user and password set by CURLOPT_USERPWD.
  const std::string provider = "aws:amz:" + store.region + ":s3";
  // S3 signing covers the payload hash, so this header carries the hex SHA-256 of the exact body
  // sent. An empty body, as for the bucket creation, hashes the empty string.
  curl_slist* headers =
      curl_slist_append(nullptr, ("x-amz-content-sha256: " + sha256Hex(body)).c_str());
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "PUT");
  curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
  // The explicit size lets binary bodies such as PNG and zlib data, which contain zero bytes, go
  // out whole instead of being measured as a C string.
  curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl, CURLOPT_USERPWD, user.c_str());
  curl_easy_setopt(curl, CURLOPT_AWS_SIGV4, provider.c_str());
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 5L);
  // Swallows the reply body: the callback claims every byte so curl keeps reading, and only the
  // status code is used.
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION,
                   +[](char*, std::size_t size, std::size_t count, void*) { return size * count; });
  // A transport failure throws after cleanup. Any HTTP status the server answers with is returned,
  // and each caller compares it with 200 itself.
  const CURLcode rc = curl_easy_perform(curl);
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
  if (rc != CURLE_OK)
    throw std::runtime_error("object store " + store.endpoint + ": " + curl_easy_strerror(rc));
  return status;
}

// Gives any row type the same audit fields: "admin" as registrant and reviser, kStamp for both
// times, and state code "00".
template <class Row>
void stamp(Row* row) {
  row->set_firstregistrantid("admin");
  row->set_firstregistrationdatetime(kStamp);
  row->set_lastreviserid("admin");
  row->set_lastrevisiondatetime(kStamp);
  row->set_statecode("00");
}

// --- Pictures of our own: a plate of the dish's colour on a light table, drawn here so the
// demo needs no picture files.

struct Rgb {
  unsigned char r, g, b;
};

// Appends one PNG chunk: the data length as four big-endian bytes, then the four-letter type and
// the data, then a CRC-32 over type and data only. An IEND chunk with empty data therefore adds 12
// bytes.
void chunk(std::string& png, const char* type, const std::string& data) {
  const auto length = static_cast<std::uint32_t>(data.size());
  // The shifts 24, 16, 8 and 0 emit the most significant byte first, so a length of 13 is written
  // as 00 00 00 0D.
  for (int shift = 24; shift >= 0; shift -= 8) png.push_back(static_cast<char>(length >> shift));
  std::string body(type, 4);
  body += data;
  png += body;
  const auto crc = static_cast<std::uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size())));
  for (int shift = 24; shift >= 0; shift -= 8) png.push_back(static_cast<char>(crc >> shift));
}

// Draws a disc in the plate colour with a light rim, centred on the background colour. It builds
// the image as raw rows, then compresses them into a single IDAT chunk.
std::string picture(int width, int height, Rgb background, Rgb plate) {
  std::string rows;
  // Each row is one filter byte plus three bytes per pixel, so 240×240 gives (720 + 1) × 240 =
  // 173040 bytes.
  rows.reserve(static_cast<std::size_t>((width * 3 + 1) * height));
  const double cx = width / 2.0, cy = height / 2.0;
  // For 240×240 the centre is (120, 120) and the radius is 0.38 × 240 = 91.2. The rim reaches 91.2
  // × 1.12 ≈ 102.1, so a pixel at distance 95 is rim and one at distance 110 is background.
  const double radius = 0.38 * std::min(width, height);
  for (int y = 0; y < height; ++y) {
    // PNG's per-row filter byte; zero means the bytes that follow are the raw pixels.
    rows.push_back('\0');  // no filter
    for (int x = 0; x < width; ++x) {
      const double dx = x - cx, dy = y - cy;
      const double distance = std::sqrt(dx * dx + dy * dy);
      Rgb c = background;
      if (distance < radius) c = plate;
      // The plate and rim tests cover disjoint distance ranges, so each pixel takes exactly one of
      // three colours.
      if (distance >= radius && distance < radius * 1.12) c = {250, 250, 246};  // the rim
      rows.push_back(static_cast<char>(c.r));
      rows.push_back(static_cast<char>(c.g));
      rows.push_back(static_cast<char>(c.b));
    }
  }
  std::string header;
  // The header data opens with width, then height, each as four big-endian bytes.
  for (std::uint32_t value : {static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)})
    for (int shift = 24; shift >= 0; shift -= 8) header.push_back(static_cast<char>(value >> shift));
  header += std::string("\x08\x02\x00\x00\x00", 5);  // 8-bit RGB
  std::string png("\x89PNG\r\n\x1a\n", 8);
  chunk(png, "IHDR", header);
  chunk(png, "IDAT", zlibOf(rows));
  // Chunks are written with IHDR first and IEND last, the order PNG readers require.
  chunk(png, "IEND", "");
  return png;
}

// A catalogue item. A dish with an empty group is an option's item: it gets an item row but no
// menu button and no picture.
struct Dish {
  const char* id;
  const char* group;  // menu group; empty for an option's own item
  const char* name;
  double price;
  Rgb colour;
  bool soldOut = false;
};

// Ids here are used elsewhere: I001 and I002 get option groups, I001 is the recommended item, and
// O001–O005 are the option entities' items.
const Dish kDishes[] = {
    {"I001", "G01", "비빔밥", 9000, {214, 120, 48}},
    {"I002", "G01", "불고기 정식", 12000, {150, 70, 40}},
    {"I003", "G01", "김치찌개", 8500, {200, 50, 40}, true},
    {"I004", "G01", "떡볶이", 6000, {230, 60, 60}},
    {"I005", "G02", "아이스티", 3000, {200, 150, 60}},
    {"I006", "G02", "탄산수", 2500, {120, 190, 220}},
    {"I007", "G02", "식혜", 3500, {230, 210, 160}},
    {"I008", "G03", "군만두", 5000, {220, 180, 110}},
    {"I009", "G03", "계란말이", 4500, {250, 210, 80}},
    // The options' own items: priced, never on the menu.
    {"O001", "", "순한 맛", 0, {}},
    {"O002", "", "매운 맛", 0, {}},
    {"O003", "", "계란 추가", 1000, {}},
    {"O004", "", "치즈 추가", 1500, {}},
    {"O005", "", "밥 추가", 1000, {}},
};

// The object key of a picture. demoTables builds URLs from it and publishPictures uploads under
// it, so both must go through this function.
std::string pictureKey(const std::string& name) {
  return "demo/pictures/" + name + ".png";
}

// One terminal setting row: group, item and its data fields from 1.
api::v1::table::StoreTerminalBasicDataItem* setting(api::v1::table::AllTables& t,
                                                    const std::string& group,
                                                    const std::string& item,
                                                    std::initializer_list<const char*> data) {
  // The serial number is the row's 1-based position among all setting rows added so far; the fifth
  // call gets 5.
  auto* row = t.add_storeterminalbasicdataitem();
  row->set_storeterminalbasicdataitemid("STI-" + group + "-" + item);
  // The parent id must match one of the STB-<group> rows that demoTables adds, so any group used
  // here needs such a row.
  row->set_storeterminalbasicdataid("STB-" + group);
  row->set_storeterminalbasicdataitemcodename(item);
  row->set_storeterminalbasicdataitemname(item);
  row->set_storeterminalbasicdataitemserialnumber(t.storeterminalbasicdataitem_size());
  using Setter = void (api::v1::table::StoreTerminalBasicDataItem::*)(const std::string&);
  // Values fill data1, data2 and onward in order. At most eight can be given, one per setter, and
  // an empty string still sets its field.
  static const Setter setters[] = {
      &api::v1::table::StoreTerminalBasicDataItem::set_data1,
      &api::v1::table::StoreTerminalBasicDataItem::set_data2,
      &api::v1::table::StoreTerminalBasicDataItem::set_data3,
      &api::v1::table::StoreTerminalBasicDataItem::set_data4,
      &api::v1::table::StoreTerminalBasicDataItem::set_data5,
      &api::v1::table::StoreTerminalBasicDataItem::set_data6,
      &api::v1::table::StoreTerminalBasicDataItem::set_data7,
      &api::v1::table::StoreTerminalBasicDataItem::set_data8,
  };
  std::size_t at = 0;
  for (const char* value : data) (row->*setters[at++])(value);
  stamp(row);
  return row;
}

// Receipt and order-number ticket in the print templates' language: one template. Both
// open with the store, the date and time of the payment and the order number in large type,
// where a customer looks for it; the ticket ("simple") then shows the receipt number only,
// the receipt its lines, total and numbers.
constexpr const char* kReceiptTemplate =
    "<@START>\n"
    "<@FONT A><@ALIGN C><@@STORE_NAME@@>\n"
    "<@ALIGN C><@@TIME_OF_SALE@@>\n"
    "<@ALIGN C>주문 번호\n"
    "<@FONT A><@ALIGN C><@@PAGER_NUMBER@@>\n"
    "<@@CMD_IF HAVE_KEY=IS_SIMPLE HAVE_VALUE=1@@>"
    "<@ALIGN L>영수증 번호<@ALIGN R><@@RECEIPT_NUMBER@@>\n"
    "<@@ELSE@@>"
    "<@ALIGN C>영수증 <@@RECEIPT_TITLE@@>\n"
    "<@DOTLINE>\n"
    "<@@CMD_LIST TEMPLATE=DEMO_RECEIPT_ROW DATA_KEY=ORDER_ITEM_LIST@@>"
    "<@DOTLINE>\n"
    "<@ALIGN L>합계<@ALIGN R><@@TOTAL_AMOUNT@@>\n"
    "<@ALIGN L>영수증 번호<@ALIGN R><@@RECEIPT_NUMBER@@>\n"
    "<@ALIGN L>승인 번호<@ALIGN R><@@APPROVAL_NUMBER@@>\n"
    "<@@ENDIF@@>"
    "<@GSV>\n"
    "<@END>";
// The per-line template. Its name DEMO_RECEIPT_ROW must match the TEMPLATE= in the receipt's
// CMD_LIST, which applies it to each entry of ORDER_ITEM_LIST.
constexpr const char* kReceiptRowTemplate =
    "<@ALIGN L><@@ITEM_PRODUCT_NAME@@> x<@@ITEM_QTY@@><@ALIGN R><@@ITEM_AMOUNT@@>\n";

// Builds the whole snapshot in memory. The store is used only to form the picture URLs.
api::v1::table::AllTables demoTables(const ObjectStore& store) {
  api::v1::table::AllTables t;
  auto* shop = t.add_store();
  shop->set_storeid("S0001");
  shop->set_storename("Demo store");
  shop->set_telnumber("02-123-4567");
  shop->set_businessregistrationnumber("123-45-67890");
  shop->set_ceoname("홍길동");
  stamp(shop);
  // Adds two terminals, T0001 and T0002, both of S0001; DemoStore lists the same pair.
  for (const char* id : {"T0001", "T0002"}) {
    auto* terminal = t.add_storeterminal();
    terminal->set_storeterminalid(id);
    terminal->set_storeid("S0001");
    terminal->set_storeterminalname(std::string("Kiosk ") + id);
    stamp(terminal);
  }
  // A path-style base: endpoint, then bucket, then key. This is the same path put uploads the
  // pictures to.
  const std::string pictures = store.endpoint + "/" + store.bucket + "/";

  struct Group {
    const char* id;
    const char* name;
  };
  const Group groups[] = {{"G01", "식사"}, {"G02", "음료"}, {"G03", "사이드"}};
  // Menu groups take horizontal places 0, 1 and 2 in list order. Each group gets an item group, a
  // menu group "M"+id, and a usage row.
  int place = 0;
  for (const Group& group : groups) {
    auto* g = t.add_itemgroup();
    g->set_itemgroupid(group.id);
    g->set_itemgroupname(group.name);
    stamp(g);
    auto* menu = t.add_menugroup();
    menu->set_menugroupid(std::string("M") + group.id);
    menu->set_menugroupname(group.name);
    menu->set_locationx(place++);
    stamp(menu);
    auto* use = t.add_menugroupuse();
    use->set_menugroupid(menu->menugroupid());
    use->set_businesssectioncode("01");
    use->set_useyn(true);
    stamp(use);
  }
  // Buttons are numbered across all groups, not per group: I001 gets 0 and I009 gets 8. Options'
  // items stop before the button, so they take no place.
  int x = 0;
  for (const Dish& dish : kDishes) {
    auto* item = t.add_item();
    item->set_itemid(dish.id);
    // Option items have no group of their own, so they are filed under G01 to keep every item in a
    // group.
    item->set_itemgroupid(*dish.group ? dish.group : "G01");
    item->set_itemname(dish.name);
    item->set_sellingprice(dish.price);
    item->set_applytax1yn("1");
    item->set_soldoutyn(dish.soldOut);
    item->set_recommendeditemyn(std::string(dish.id) == "I001");
    // Only I001 and I002 are marked as using options; their links to option groups come from
    // itemOptions below.
    const bool withOptions = std::string(dish.id) == "I001" || std::string(dish.id) == "I002";
    if (withOptions) item->set_optionusetypecode("P");
    stamp(item);
    // Options' own items end here, as priced item rows only.
    if (!*dish.group) continue;
    auto* button = t.add_menuitem();
    button->set_menuitemid(std::string("B") + dish.id);
    button->set_menugroupid(std::string("M") + dish.group);
    button->set_itemid(dish.id);
    button->set_locationx(x++);
    // With the default bucket this gives {"imageUrl":
    // "<endpoint>/snapshots/demo/pictures/I001.png"}.
    button->set_data(R"({"imageUrl": ")" + pictures + pictureKey(dish.id) + R"("})");
    stamp(button);
  }

  // Bibimbap: a required one-choice spice level and up to two optional extras; bulgogi the
  // extras only.
  struct OptionGroupRow {
    const char* id;
    const char* name;
    bool required;
    int selections;
    std::initializer_list<const char*> items;
  };
  // OG01 is required, with one choice between O001 and O002. OG02 is optional, with up to two of
  // the three extras.
  const OptionGroupRow optionGroups[] = {{"OG01", "맵기 선택", true, 1, {"O001", "O002"}},
                                         {"OG02", "추가 선택", false, 2, {"O003", "O004", "O005"}}};
  for (const OptionGroupRow& row : optionGroups) {
    auto* group = t.add_optiongroup();
    group->set_optiongroupid(row.id);
    group->set_optiongroupname(row.name);
    group->set_requiredyn(row.required);
    group->set_selectioncount(row.selections);
    stamp(group);
    // Entity serial numbers restart at 1 for each group, so OG02's entities are 1, 2 and 3.
    int serial = 0;
    for (const char* itemId : row.items) {
      auto* entity = t.add_optionentity();
      entity->set_optionentityid(std::string("OE-") + itemId);
      entity->set_optiongroupid(row.id);
      entity->set_itemid(itemId);
      entity->set_optionentityserialnumber(++serial);
      stamp(entity);
    }
  }
  const std::pair<const char*, const char*> itemOptions[] = {
      {"I001", "OG01"}, {"I001", "OG02"}, {"I002", "OG02"}};
  // One counter gives both the link id and its serial: IO1 to IO3 with serials 1 to 3.
  int serial = 0;
  for (const auto& [itemId, groupId] : itemOptions) {
    auto* link = t.add_itemoption();
    link->set_itemoptionid("IO" + std::to_string(++serial));
    link->set_itemid(itemId);
    link->set_optiongroupid(groupId);
    link->set_itemoptionserialnumber(serial);
    stamp(link);
  }

  // Print templates: each payment method names the receipt's.
  const std::tuple<const char*, const char*, const char*> templates[] = {
      {"TPL-RECEIPT", "DEMO_RECEIPT", kReceiptTemplate},
      {"TPL-RECEIPT-ROW", "DEMO_RECEIPT_ROW", kReceiptRowTemplate}};
  for (const auto& [id, name, text] : templates) {
    auto* row = t.add_templateitem();
    row->set_templateitemid(id);
    row->set_name(name);
    // protobuf appends an underscore to a field named like a C++ keyword, hence set_template_.
    row->set_template_(text);
    row->set_cut("1");
    stamp(row);
  }

  // Receipt terms: the words a cash payment's receipt title is made of (a sale, a cash
  // receipt's approval or cancellation, a simple receipt), which the engine requires, in
  // the receipt languages the demo uses.
  struct Term {
    const char* id;
    const char* korean;
    const char* english;
  };
  // The trailing space lets the cash-receipt word run into the approval or cancellation word that
  // follows it in a title.
  const Term terms[] = {{"1443", "현금", "Cash"},
                        {"9173", "현금영수증 ", "Cash receipt "},
                        {"9144", "승인", "approval"},
                        {"1100", "취소", "cancellation"},
                        {"9337", "간이영수증", "Simple receipt"}};
  for (const Term& term : terms) {
    auto* row = t.add_i18nterm();
    row->set_i18ntermid(term.id);
    row->set_korean(term.korean);
    row->set_english(term.english);
    stamp(row);
  }

  // Payment methods: the terminal's entries ("PAY") name the store's methods; card first.
  auto* payGroup = t.add_basicdata();
  payGroup->set_basicdataid("PAY");
  payGroup->set_basicdatacodename("PAY");
  payGroup->set_basicdataname("결제 수단");
  stamp(payGroup);
  const std::tuple<const char*, const char*, const char*> methods[] = {
      {"PM-CARD", "KRB209", "신용카드"}, {"PM-CASH", "001", "현금"}};
  // Card gets serial 1 and cash serial 2, which puts card first.
  int methodSerial = 0;
  for (const auto& [id, type, name] : methods) {
    auto* method = t.add_basicdataitem();
    method->set_basicdataitemid(id);
    method->set_basicdataid("PAY");
    method->set_basicdataitemcodename(type);
    method->set_basicdataitemname(name);
    method->set_basicdataitemserialnumber(++methodSerial);
    method->set_data1("1");
    method->set_data2("TEMPLATE|TID");
    // Holds the id of the receipt template row, TPL-RECEIPT, so both methods print through the
    // same template.
    method->set_data3("TPL-RECEIPT");
    method->set_data4("DEMO-TID-0001");
    stamp(method);
  }

  // Printer connection types, named for the settings pages.
  auto* printerTypes = t.add_basicdata();
  printerTypes->set_basicdataid("PRNTR_TP_CD");
  printerTypes->set_basicdatacodename("PRNTR_TP_CD");
  printerTypes->set_basicdataname("프린터 연결");
  stamp(printerTypes);
  // The printer model and the terminal setting below both use code "02", which this list names
  // Serial.
  const std::pair<const char*, const char*> connections[] = {{"02", "Serial"}, {"03", "Other"}, {"05", "Bluetooth"}};
  for (const auto& [code, name] : connections) {
    auto* type = t.add_basicdataitem();
    type->set_basicdataitemid(std::string("PRNTR_TP_CD-") + code);
    type->set_basicdataid("PRNTR_TP_CD");
    type->set_basicdataitemcodename(code);
    type->set_basicdataitemname(name);
    stamp(type);
  }

  // The receipt printer model the terminal names: a serial printer, 42 columns; its port
  // comes from the kiosk's settings.
  auto* printerModels = t.add_basicdata();
  printerModels->set_basicdataid("RECEIPT_PRINTER");
  printerModels->set_basicdatacodename("RECEIPT_PRINTER");
  printerModels->set_basicdataname("영수증 프린터");
  stamp(printerModels);
  auto* model = t.add_basicdataitem();
  model->set_basicdataitemid("RECEIPT_PRINTER-001");
  model->set_basicdataid("RECEIPT_PRINTER");
  model->set_basicdataitemcodename("001");
  model->set_basicdataitemname("Demo serial printer");
  // data2 is connection type 02, and data8 and data9 hold 57600 and 42, the latter the column
  // count named above. The terminal setting repeats these values.
  model->set_data2("02");
  model->set_data8("57600");
  model->set_data9("42");
  stamp(model);

  // The kiosk terminal's settings.
  for (const char* group : {"SELF", "DEV", "PRINT", "PAY", "APP"}) {
    auto* data = t.add_storeterminalbasicdata();
    data->set_storeterminalbasicdataid(std::string("STB-") + group);
    data->set_storeterminalid("T0001");
    data->set_storeterminalbasicdatacodename(group);
    data->set_storeterminalbasicdataname(group);
    stamp(data);
  }
  // Adds one PAY setting per payment method, keyed by method id, with data1 "1" and the method's
  // name as its item name.
  for (const auto& [id, type, name] : methods)
    setting(t, "PAY", id, {"1"})->set_storeterminalbasicdataitemname(name);
  // Vertical screen, eat-in and take-out, points on, messages off, the deployment's PIN
  // (field 6 left empty), four languages.
  setting(t, "SELF", "SELF_ORDER_SETTING", {"0", "1", "1", "1", "0", "", "KOR,ENG,CHN,JPN"});
  setting(t, "SELF", "SELF_ORDER_INTRO", {"3", "", "60", "20", "0"});
  const std::string logo = pictures + pictureKey("logo");
  const std::string cart = pictures + pictureKey("cart");
  const std::string intro1 = pictures + pictureKey("intro1");
  const std::string intro2 = pictures + pictureKey("intro2");
  // Six URLs to pictures that publishPictures uploads: the logo twice, the cart twice, then the
  // two intro slides.
  setting(t, "SELF", "SELF_ORDER_IMAGE_URL",
          {logo.c_str(), logo.c_str(), cart.c_str(), cart.c_str(), intro1.c_str(), intro2.c_str()});
  setting(t, "SELF", "SELF_ORDER_TABLE", {"9000"});
  setting(t, "DEV", "COASTER_PAGER", {"000", "1", "9999"});
  // The receipt printer: model 001 (its type and width come from the model at each login).
  setting(t, "DEV", "RECEIPT_PRINTER", {"001", "02", "", "", "", "", "", "57600"})->set_data9("42");
  setting(t, "APP", "SHOW_ITEM_IMAGE", {"1"});
  setting(t, "PRINT", "BILL_YN", {"0", "0"});
  setting(t, "PRINT", "ORDER_SHEET_YN", {"0", "0", "0"});
  return t;
}

// Uploads one picture per menu dish, then the logo, cart and two intro pictures, under the keys
// demoTables links to. Any status other than 200 throws, and later pictures are not sent.
void publishPictures(const ObjectStore& store) {
  for (const Dish& dish : kDishes) {
    if (!*dish.group) continue;
    const long stored = put(store, "/" + store.bucket + "/" + pictureKey(dish.id),
                            picture(240, 240, {246, 240, 228}, dish.colour));
    if (stored != 200) throw std::runtime_error("object store refused a picture");
  }
  const std::pair<const char*, std::string> others[] = {
      {"logo", picture(360, 120, {255, 255, 255}, {30, 30, 30})},
      {"cart", picture(480, 160, {40, 40, 40}, {240, 180, 40})},
      {"intro1", picture(1080, 608, {250, 230, 200}, {214, 120, 48})},
      {"intro2", picture(1080, 608, {220, 235, 250}, {120, 190, 220})}};
  for (const auto& [name, png] : others) {
    if (put(store, "/" + store.bucket + "/" + pictureKey(name), png) != 200)
      throw std::runtime_error("object store refused a picture");
  }
}

}  // namespace

void publishDemoCatalogue(BackOfficeSim& sim, const ObjectStore& store) {
  // A PUT on the bare bucket path creates the bucket. 409, S3's answer when the bucket already
  // exists, is accepted too, so publishing can be repeated against the same store.
  const long created = put(store, "/" + store.bucket, "");
  if (created != 200 && created != 409)
    throw std::runtime_error("object store refused the bucket: HTTP " + std::to_string(created));
  // Each refusal throws before setReply, so the simulator's AllTables reply changes only once
  // bucket, pictures and snapshot are all stored.
  publishPictures(store);
  const long stored = put(store, "/" + store.bucket + "/" + kKey,
                          zlibOf(demoTables(store).SerializeAsString()));
  if (stored != 200)
    throw std::runtime_error("object store refused the snapshot: HTTP " + std::to_string(stored));

  // The reply names all a client needs to fetch the snapshot: endpoint, region, credentials,
  // bucket and key.
  api::v1::S3File reply;
  auto* content = reply.mutable_content();
  content->set_endpoint(store.endpoint);
  content->set_region(store.region);
  content->set_accesskey(store.accessKey);
  content->set_secretkey(store.secretKey);
  content->set_bucket(store.bucket);
  content->set_key(kKey);
  // Becomes the standing reply, served to every later AllTables call that no scripted step takes.
  sim.setReply("/api.v1.BusinessService/AllTables", reply);
}

}  // namespace backoffice
