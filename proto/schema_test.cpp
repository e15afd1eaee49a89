// Compares the generated descriptors with the independently transcribed table in
// schema_table.h: a slip in a field number, type, label or name, a missing or
// extra field, message or method fails here rather than on the wire.
#include "schema_table.h"

#include <api/v1/common.pb.h>
#include <api/v1/inventory.pb.h>
#include <api/v1/items.pb.h>
#include <api/v1/services.grpc.pb.h>
#include <api/v1/services.pb.h>
#include <api/v1/sync_messages.pb.h>
#include <api/v1/table/master_rows.pb.h>
#include <api/v1/table/sales_rows.pb.h>
#include <api/v1/table/snapshots.pb.h>
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using google::protobuf::Descriptor;
using google::protobuf::FieldDescriptor;
using google::protobuf::FileDescriptor;
using google::protobuf::ServiceDescriptor;

// The services file is looked up by name in the generated pool, and that lookup yields null when
// the file is not registered. The first test asserts against that null.
std::vector<const FileDescriptor*> wireFiles() {
  // Naming one message of each file also keeps its registration linked in.
  std::vector<const FileDescriptor*> files = {
      api::v1::Common::descriptor()->file(),
      api::v1::table::SalesHistory::descriptor()->file(),
      api::v1::table::Item::descriptor()->file(),
      api::v1::table::AllTables::descriptor()->file(),
      api::v1::SalesData::descriptor()->file(),
      api::v1::ItemsUpdateItemRequest::descriptor()->file(),
      api::v1::RevisionItem::descriptor()->file(),
      google::protobuf::DescriptorPool::generated_pool()->FindFileByName("api/v1/services.proto"),
  };
  return files;
}

// Walks the tree depth first, so each message comes before its nested messages. Protobuf also
// makes map entry types nested messages, so they need table rows too.
void collect(const Descriptor* d, std::vector<const Descriptor*>& out) {
  out.push_back(d);
  for (int i = 0; i < d->nested_type_count(); ++i) collect(d->nested_type(i), out);
}

// Gathers the top-level messages of every wire file together with all their nested messages.
std::vector<const Descriptor*> allMessages() {
  std::vector<const Descriptor*> out;
  for (const FileDescriptor* f : wireFiles())
    for (int i = 0; i < f->message_type_count(); ++i) collect(f->message_type(i), out);
  return out;
}

// ASSERT_NE ends the test at the first unregistered file. SCOPED_TRACE names the file in every
// failure that follows.
TEST(WireSchema, EveryFileIsRegisteredWithNoEnumsOrExtensions) {
  for (const FileDescriptor* f : wireFiles()) {
    ASSERT_NE(f, nullptr);
    SCOPED_TRACE(f->name());
    EXPECT_EQ(f->syntax(), FileDescriptor::SYNTAX_PROTO3);
    EXPECT_EQ(f->enum_type_count(), 0);
    EXPECT_EQ(f->extension_count(), 0);
  }
}

TEST(WireSchema, EveryMessageMatchesTheTable) {
  // Groups the table rows by message full name, keeping pointers into kFields.
  std::map<std::string, std::vector<const wire_schema::FieldRow*>> expected;
  for (const auto& row : wire_schema::kFields) expected[row.message].push_back(&row);

  // Collects each generated message name so that the loop at the end can report table messages
  // that were never generated.
  std::set<std::string> seen;
  for (const Descriptor* d : allMessages()) {
    SCOPED_TRACE(d->full_name());
    seen.insert(d->full_name());
    auto it = expected.find(d->full_name());
    if (it == expected.end()) {
      ADD_FAILURE() << "message not in the table";
      continue;
    }
    // Comparing the counts catches extra fields. The lookup by number below catches missing ones.
    EXPECT_EQ(d->field_count(), static_cast<int>(it->second.size())) << "field count";
    EXPECT_EQ(d->oneof_decl_count(), 0);
    EXPECT_EQ(d->enum_type_count(), 0);
    for (const wire_schema::FieldRow* row : it->second) {
      SCOPED_TRACE("field " + std::to_string(row->number) + " " + row->jsonName);
      const FieldDescriptor* f = d->FindFieldByNumber(row->number);
      if (f == nullptr) {
        ADD_FAILURE() << "missing field";
        continue;
      }
      EXPECT_EQ(f->name(), row->name);
      EXPECT_EQ(f->json_name(), row->jsonName);
      EXPECT_EQ(f->type(), row->type)
          << f->type_name() << " vs " << FieldDescriptor::TypeName(row->type);
      EXPECT_EQ(f->is_repeated(), row->repeated);
      // In proto3, repeated numeric scalars are packed by default, so this passes for such a field
      // only if it is declared unpacked.
      EXPECT_FALSE(f->is_packed());
      EXPECT_FALSE(f->has_optional_keyword());
      // Non-message fields give an empty name here, so their table row must have an empty
      // typeName.
      const std::string typeName =
          f->message_type() != nullptr ? f->message_type()->full_name() : "";
      EXPECT_EQ(typeName, row->typeName);
    }
  }
  for (const auto& [name, rows] : expected)
    EXPECT_TRUE(seen.count(name)) << name << " not generated";
}

TEST(WireSchema, EveryServiceMethodMatchesTheTable) {
  // Keys have the form "<service full name>/<method>", matching the key built below.
  std::map<std::string, const wire_schema::MethodRow*> expected;
  for (const auto& row : wire_schema::kMethods)
    expected[std::string(row.service) + "/" + row.method] = &row;

  std::set<std::string> seen;
  for (const FileDescriptor* f : wireFiles()) {
    for (int s = 0; s < f->service_count(); ++s) {
      const ServiceDescriptor* service = f->service(s);
      for (int m = 0; m < service->method_count(); ++m) {
        const auto* method = service->method(m);
        const std::string key = service->full_name() + "/" + method->name();
        SCOPED_TRACE(key);
        seen.insert(key);
        auto it = expected.find(key);
        if (it == expected.end()) {
          ADD_FAILURE() << "method not in the table";
          continue;
        }
        EXPECT_EQ(method->input_type()->full_name(), it->second->input);
        EXPECT_EQ(method->output_type()->full_name(), it->second->output);
        // One table flag is checked against both directions, so each method must be either unary
        // or streaming both ways. A one-sided stream fails.
        EXPECT_EQ(method->client_streaming(), it->second->streaming);
        EXPECT_EQ(method->server_streaming(), it->second->streaming);
      }
    }
  }
  // The reverse check: any table method that no generated service has fails.
  for (const auto& [key, row] : expected) EXPECT_TRUE(seen.count(key)) << key << " not generated";
}

}  // namespace
