// Drives the kiosk's orderly exit on the real engine, as a separate process:
//
//   app_exit_driver run DIR tap|signal   opens the engine's databases in DIR, buffers trace
//                                        lines, queues a database write behind slow engine
//                                        work, then asks for the exit (the admin screen's
//                                        exit, or SIGTERM); the exit code is the program's
//   app_exit_driver sound DIR MODULE ASSETS LOAD_MS
//                                        the same engine work, then the program's audio player
//                                        over MODULE (loading bounded by LOAD_MS) starts the
//                                        insert-card prompt from ASSETS, a failure logged as
//                                        the program logs it; prints "prompt handed over" and
//                                        waits for SIGTERM; the player ends as the program's
//                                        does, and the process by the program's last step
//   app_exit_driver check DIR            prints "probe=N trace=M" from DIR's trace database
#include <QCoreApplication>
#include <QDirIterator>
#include <csignal>
#include <filesystem>
#include <iostream>
#include <optional>
#include <sqlite3.h>
#include <thread>

#include "Database/BusinessLogic/TraceBL.h"
#include "Database/DatabaseSlots.h"
#include "Database/Sqlite/Connection.h"
#include "Database/TraceDatabase.h"
#include "DataFolder.h"
#include "Engine.h"
#include "EngineDomains.h"
#include "ModuleAudioPlayer.h"
#include "Util/TLog.h"
#include "controllers/AdminController.h"
#include "controllers/SoundController.h"
#include "engine/EngineBridge.h"
#include "platform/AppLog.h"
#include "platform/ProgramExit.h"

namespace {

int check(const QString& folder) {
  QDirIterator files(folder, {QStringLiteral("trace.db")}, QDir::Files, QDirIterator::Subdirectories);
  if (!files.hasNext()) {
    std::cout << "no trace database\n";
    return 1;
  }
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(files.next().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return 1;
  const auto count = [db](const char* sql) {
    sqlite3_stmt* statement = nullptr;
    int value = -1;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW)
      value = sqlite3_column_int(statement, 0);
    sqlite3_finalize(statement);
    return value;
  };
  std::cout << "probe=" << count("SELECT COUNT(*) FROM exit_probe")
            << " trace=" << count("SELECT COUNT(*) FROM SY1_TRACE_LOG WHERE LOG LIKE '%trace before exit%'") << "\n";
  sqlite3_close(db);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "check") return check(QString::fromLocal8Bit(argv[2]));
  const bool sound = argc == 6 && std::string(argv[1]) == "sound";
  if (!sound && (argc != 4 || std::string(argv[1]) != "run")) {
    std::cerr << "usage: app_exit_driver run DIR tap|signal | sound DIR MODULE ASSETS LOAD_MS | check DIR\n";
    return 2;
  }
  QCoreApplication app(argc, argv);
  const bool bySignal = sound || std::string(argv[3]) == "signal";
  pelmo::DataFolder::set(std::filesystem::absolute(argv[2]));
  pelmo::installEngineDomains();

  kiosk::EngineBridge bridge([] {
    kiosk::OrderlyExit::drainEngine(std::chrono::seconds(3), pelmo::closeDatabases);
    pelmo::Engine::instance().shutdown();
  });
  kiosk::OrderlyExit exit(bridge, {});
  exit.installSignalHandlers();
  kiosk::AdminController admin;
  std::optional<kiosk::SoundController> prompts;
  if (sound) {
    kiosk::AppLog::setEnabled(true);
    prompts.emplace(std::make_shared<kiosk::ModuleAudioPlayer>(
                        QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4]),
                        kiosk::ModuleAudioPlayer::kStartDeadline, std::chrono::milliseconds(std::atoi(argv[5]))),
                    admin);
  }

  const pelmo::Json start = {{"IS_ZUVRA", true}, {"SERVER_REGION", "ALL"}};
  bridge.invoke("device.initDevice", start, &app, [&](std::exception_ptr error, const pelmo::Json&) {
    if (error) {
      QCoreApplication::exit(4);
      return;
    }
    pelmo::Engine::instance().post([] {
      pelmo::TraceBL::instance().use(true);
      pelmo::TraceBL::instance().setPosInfo("S1", "T1");
      for (int n = 0; n < 3; ++n) pelmo::TLog::e("ExitTest", "trace before exit");
    });
    // A write queued behind slow engine work: still waiting when the exit starts (but for the
    // sound run, asked to end from outside later).
    pelmo::Engine::instance().post([] {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      pelmo::traceDatabaseSlot.get().database().exec(
          "CREATE TABLE IF NOT EXISTS exit_probe(n INTEGER); INSERT INTO exit_probe VALUES (1);");
    });
    if (prompts) {
      prompts->startInsertCard(QStringLiteral("ExitTest"));
      std::cout << "prompt handed over" << std::endl;
    } else if (bySignal) {
      std::raise(SIGTERM);
    } else {
      exit.exitProgram();
    }
  });
  const int status = app.exec();
  prompts.reset();
  return kiosk::OrderlyExit::finish(status);
}
