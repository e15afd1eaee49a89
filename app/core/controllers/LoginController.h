// The login page's store and terminal choice, filled by the login action while the kiosk is
// paired with a store terminal. The credentials and log-out build on it.
//
// The lists hold the engine's maps as offered; a choice is one of those maps (empty: none).
// Qt thread only.
#pragma once

#include <QObject>

#include "pelmo/Json.h"

namespace kiosk {

class LoginController : public QObject {
  Q_OBJECT

 public:
  explicit LoginController(QObject* parent = nullptr);
  static LoginController& to();

  bool showStores = false;
  pelmo::Json stores = pelmo::Json::array();
  pelmo::Json selectedStore = pelmo::Json::object();
  bool showTerminals = false;
  pelmo::Json terminals = pelmo::Json::array();
  pelmo::Json selectedTerminal = pelmo::Json::object();

  void onShowStores(const pelmo::Json& list);
  void onShowTerminals(const pelmo::Json& list);
  void onSelectedStore(const pelmo::Json& store);
  void onSelectedTerminal(const pelmo::Json& terminal);

  bool hasSelectedStore() const { return selectedStore.is_object() && !selectedStore.empty(); }
  bool hasSelectedTerminal() const {
    return selectedTerminal.is_object() && !selectedTerminal.empty();
  }

 signals:
  void changed();
};

}  // namespace kiosk
