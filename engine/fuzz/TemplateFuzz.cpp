// A print template (from the back office, through the object store) filled with a binding
// map: no template or map may crash the renderer or exhaust the stack.
//
// Input: the template's text, a NUL byte, then the binding map as JSON (anything else
// binds nothing). The template is stored as "FUZZ" beside "ROW" and "SELF" (which lists
// itself) so that LIST has templates to render.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

#include "Database/BusinessLogic/testing/SettingsWorld.h"
#include "Database/Dao/TemplateItemDao.h"
#include "Util/Log.h"
#include "device/serviceprint/template/GeneratePrintData.h"
#include "pelmo/PeerJson.h"

namespace {

using pelmo::Json;

pelmo::entity::TemplateItem row(const std::string& name, std::string text) {
  pelmo::entity::TemplateItem item;
  item.templateItemId = "TI-" + name;
  item.name = name;
  item.template_ = std::move(text);
  item.cut = "1";
  item.stateCode = "00";
  return item;
}

struct World {
  World() {
    // Rendering failures are logged: keep the fuzzer's output readable.
    pelmo::Log::setSink([](std::string_view) {});
    auto& dao = settings.db().templateItemDao();
    dao.insertOne(row("ROW", "<@@NAME@@>;<@@CMD_IF HAVE_KEY=NAME@@>+<@@ENDIF@@>"));
    dao.insertOne(row("SELF", "<@@CMD_LIST TEMPLATE=SELF DATA_KEY=ROWS@@>"));
    dao.insertOne(row("FUZZ", ""));
  }
  pelmo::testing::TempDatabaseFolder folder;
  pelmo::testing::SettingsWorld settings;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static World world;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = input.find('\0');
  const std::string_view text = input.substr(0, split);
  Json map = split == std::string_view::npos ? Json::object()
                                              : pelmo::parsePeerJson(input.substr(split + 1));
  if (map.is_discarded()) map = Json::object();
  world.settings.db().templateItemDao().insertOne(row("FUZZ", std::string(text)));
  try {
    pelmo::serviceprint::GeneratePrintData::instance().parser("FUZZ", map);
  } catch (const std::runtime_error&) {
    // A malformed template fails its render: the print service's answer.
  }
  return 0;
}
