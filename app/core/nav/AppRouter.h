// The app's router: one stack of pages, each with the popups (and service pages) opened
// above it, shown by the root view as a list model from bottom to top.
//
// Routes are named; navigation goes through the route's guard, and an unknown route or a
// refused guard leaves the stack unchanged (logged). Replacing or popping a page removes
// everything above it. Every popup gets a handle; closing by handle removes only that
// popup. The root route's page refuses back requests. Qt thread only.
#pragma once

#include <QAbstractListModel>
#include <QVariantMap>
#include <map>
#include <memory>
#include <optional>

#include "nav/RouteGuard.h"

namespace kiosk {

struct Route {
  QString name;
  QString path;
  QString page;  // the QML page component
  std::shared_ptr<RouteGuard> guard;
};

class AppRouter : public QAbstractListModel {
  Q_OBJECT
  Q_PROPERTY(QString currentRouteName READ currentRouteName NOTIFY stackChanged)
  Q_PROPERTY(int depth READ rowCount NOTIFY stackChanged)

 public:
  enum Role { KindRole = Qt::UserRole + 1, NameRole, ComponentRole, KeyRole, PropsRole, DismissibleRole };
  enum class Kind { Page, Popup };

  // The app's route table; the admin route's guard uses the given access.
  static std::vector<Route> appRoutes(std::shared_ptr<AdminAccess> adminAccess);

  // Starts with the initial route's page ("/").
  explicit AppRouter(std::vector<Route> routes, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  Q_INVOKABLE bool replace(const QString& routeName);
  // Back to the top-most page of the route, closing everything above it; false (nothing
  // changes) when no page of the route is in the stack.
  bool popTo(const QString& routeName);
  // The whole stack, root page included, gives way to the route's page.
  bool replaceAll(const QString& routeName);
  Q_INVOKABLE bool push(const QString& routeName);
  // Pops the top-most entry, popup or page; nothing when only the root page is left.
  Q_INVOKABLE void pop();
  // A back request: like pop, except that a page refusing back stays.
  Q_INVOKABLE void back();
  Q_INVOKABLE bool canPop() const;
  QString currentRouteName() const;

  // Opens a popup above the current page; returns its handle.
  Q_INVOKABLE int openPopup(const QString& component, const QVariantMap& props = {},
                            bool dismissible = true);
  Q_INVOKABLE bool closePopup(int handle);
  Q_INVOKABLE bool isOpen(int handle) const;
  // The handle of the top-most open popup of the component, if any.
  std::optional<int> topPopup(const QString& component) const;
  // The handle of the top-most entry when that entry is a popup.
  std::optional<int> topEntryPopup() const;
  // A page pushed by the navigation service: it belongs to the current page like a popup.
  bool pushServicePage(const QString& component, const QVariantMap& props = {});

  struct Entry {
    Kind kind;
    QString name;       // route name, or the component of a popup or service page
    QString component;  // QML component shown
    int key;
    QVariantMap props;
    bool dismissible = true;
    bool routerPage = false;
  };
  const std::vector<Entry>& entries() const { return entries_; }

 signals:
  void stackChanged();

 private:
  const Route* find(const QString& routeName) const;
  bool allowed(const QString& routeName, const Route** route);
  std::size_t topPageIndex() const;
  void removeFrom(std::size_t index);
  void append(Entry entry);

  std::vector<Route> routes_;
  std::vector<Entry> entries_;
  int nextKey_ = 1;
};

}  // namespace kiosk
