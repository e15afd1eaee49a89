/*
 * Keeps the navigation stack as one flat vector of entries, shown to QML as a list model. Entries
 * with routerPage set are route pages, and everything after the last of them (popups and service
 * pages) belongs to that page. Navigation methods first check the route table and the guard
 * through allowed. They then trim with removeFrom and add with append, both of which wrap the
 * matching model row signals, and emit stackChanged last. Page and popup keys come from one
 * counter, so each entry of a router gets its own key.
 */
#include "nav/AppRouter.h"

#include "platform/AppLog.h"

namespace kiosk {

// Only HomeRoute has the "/" path, so it is the starting page and the page back refuses to leave.
// LoginRouteWrapper and LoginWrapperRoute share a path and a page under different names; lookups
// go by name, so each one resolves on its own.
std::vector<Route> AppRouter::appRoutes(std::shared_ptr<AdminAccess> adminAccess) {
  auto auth = std::make_shared<AuthGuard>();
  return {
      {"HomeRoute", "/", "HomePage", auth},
      {"LoginRouteWrapper", "/login-page-wrapper", "LoginPageWrapper", nullptr},
      {"HomeRouteWrapper", "/home-page-wrapper", "HomePageWrapper", nullptr},
      {"CartRouteWrapper", "/cart-page-wrapper", "CartPageWrapper", nullptr},
      {"AdminRouteWrapper", "/admin-page-wrapper", "AdminPageWrapper",
       std::make_shared<AdminGuard>(std::move(adminAccess))},
      {"LoginWrapperRoute", "/login-page-wrapper", "LoginPageWrapper", nullptr},
  };
}

AppRouter::AppRouter(std::vector<Route> routes, QObject* parent)
    : QAbstractListModel(parent), routes_(std::move(routes)) {
  // The first route on "/" becomes the single starting page; with no such route the stack starts
  // empty and currentRouteName is empty.
  for (const Route& route : routes_) {
    if (route.path == QStringLiteral("/")) {
      entries_.push_back({Kind::Page, route.name, route.page, nextKey_++, {}, false, true});
      break;
    }
  }
}

int AppRouter::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(entries_.size());
}

QVariant AppRouter::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const Entry& entry = entries_[static_cast<std::size_t>(index.row())];
  switch (role) {
    case KindRole:
      return entry.kind == Kind::Page ? QStringLiteral("page") : QStringLiteral("popup");
    case NameRole:
      return entry.name;
    case ComponentRole:
      return entry.component;
    case KeyRole:
      return entry.key;
    case PropsRole:
      return entry.props;
    case DismissibleRole:
      return entry.dismissible;
    default:
      return {};
  }
}

QHash<int, QByteArray> AppRouter::roleNames() const {
  return {{KindRole, "kind"},   {NameRole, "name"},   {ComponentRole, "component"},
          {KeyRole, "entryKey"}, {PropsRole, "props"}, {DismissibleRole, "dismissible"}};
}

const Route* AppRouter::find(const QString& routeName) const {
  for (const Route& route : routes_) {
    if (route.name == routeName) return &route;
  }
  return nullptr;
}

// Sets the out parameter whenever the name is found, even if the guard then refuses, so callers
// read it only after a true result. The guard runs on every call, so AdminGuard's one pass is
// spent by the first navigation it allows.
bool AppRouter::allowed(const QString& routeName, const Route** route) {
  *route = find(routeName);
  if (!*route) {
    AppLog::error([routeName] { return QStringLiteral("Unknown route: ") + routeName; }, "Router");
    return false;
  }
  if ((*route)->guard && !(*route)->guard->onNavigation(routeName)) {
    AppLog::error([routeName] { return QStringLiteral("Route refused: ") + routeName; }, "Router");
    return false;
  }
  return true;
}

// Searches from the top for the latest route page, passing over popups and service pages; it
// returns 0 when no route page exists.
std::size_t AppRouter::topPageIndex() const {
  for (std::size_t i = entries_.size(); i-- > 0;) {
    if (entries_[i].routerPage) return i;
  }
  return 0;
}

// Drops the entry at index and every entry above it as one model removal; an index past the end
// changes nothing.
void AppRouter::removeFrom(std::size_t index) {
  if (index >= entries_.size()) return;
  beginRemoveRows({}, static_cast<int>(index), static_cast<int>(entries_.size()) - 1);
  entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(index), entries_.end());
  endRemoveRows();
}

void AppRouter::append(Entry entry) {
  const int row = static_cast<int>(entries_.size());
  beginInsertRows({}, row, row);
  entries_.push_back(std::move(entry));
  endInsertRows();
}

bool AppRouter::replace(const QString& routeName) {
  const Route* route = nullptr;
  if (!allowed(routeName, &route)) return false;
  // Removing from the top route page takes its popups and service pages with it, e.g. [Login,
  // Cart, A, SubPage] becomes [Login] before the new page is added.
  if (!entries_.empty()) removeFrom(topPageIndex());
  append({Kind::Page, route->name, route->page, nextKey_++, {}, false, true});
  emit stackChanged();
  return true;
}

bool AppRouter::popTo(const QString& routeName) {
  for (std::size_t i = entries_.size(); i-- > 0;) {
    // Only route pages match; a service page or popup with the same name is passed over.
    if (entries_[i].kind != Kind::Page || !entries_[i].routerPage || entries_[i].name != routeName) continue;
    // Already on top: the result is true and no signal is emitted.
    if (i + 1 == entries_.size()) return true;
    removeFrom(i + 1);
    emit stackChanged();
    return true;
  }
  return false;
}

bool AppRouter::replaceAll(const QString& routeName) {
  const Route* route = nullptr;
  if (!allowed(routeName, &route)) return false;
  // Starting at 0 removes the root page as well.
  removeFrom(0);
  append({Kind::Page, route->name, route->page, nextKey_++, {}, false, true});
  emit stackChanged();
  return true;
}

bool AppRouter::push(const QString& routeName) {
  const Route* route = nullptr;
  if (!allowed(routeName, &route)) return false;
  append({Kind::Page, route->name, route->page, nextKey_++, {}, false, true});
  emit stackChanged();
  return true;
}

bool AppRouter::canPop() const {
  int pages = 0;
  for (const Entry& entry : entries_) pages += entry.routerPage ? 1 : 0;
  // True with two or more route pages, or when anything sits above the top route page, e.g. [Home,
  // Popup] gives one page at index 0, and 0 + 1 < 2, so the popup can go.
  return pages > 1 || topPageIndex() + 1 < entries_.size();
}

void AppRouter::pop() {
  if (!canPop()) return;
  removeFrom(entries_.size() - 1);
  emit stackChanged();
}

void AppRouter::back() {
  if (entries_.empty()) return;
  const Entry& top = entries_.back();
  // Only a route page on the "/" path stops back; a service page or any other page on top is
  // popped.
  if (top.routerPage) {
    const Route* route = find(top.name);
    if (route && route->path == QStringLiteral("/")) return;
  }
  // A popup opened with "refusesBack" (the pause notice) stays until its owner closes it.
  if (top.kind == Kind::Popup && top.props.value(QStringLiteral("refusesBack")).toBool()) return;
  pop();
}

QString AppRouter::currentRouteName() const {
  return entries_.empty() ? QString() : entries_[topPageIndex()].name;
}

int AppRouter::openPopup(const QString& component, const QVariantMap& props, bool dismissible) {
  const int key = nextKey_++;
  // A popup uses its component as its name and is not a route page, so it never changes
  // currentRouteName.
  append({Kind::Popup, component, component, key, props, dismissible, false});
  emit stackChanged();
  return key;
}

bool AppRouter::pushServicePage(const QString& component, const QVariantMap& props) {
  // Service pages skip the route table and guards; because they are not route pages, a replace or
  // popTo of the page below removes them too.
  append({Kind::Page, component, component, nextKey_++, props, false, false});
  emit stackChanged();
  return true;
}

bool AppRouter::closePopup(int handle) {
  // Keys are unique, so the first match is the only one; entries above the closed popup stay where
  // they are.
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].key == handle && entries_[i].kind == Kind::Popup) {
      beginRemoveRows({}, static_cast<int>(i), static_cast<int>(i));
      entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
      endRemoveRows();
      emit stackChanged();
      return true;
    }
  }
  return false;
}

bool AppRouter::isOpen(int handle) const {
  for (const Entry& entry : entries_) {
    if (entry.key == handle && entry.kind == Kind::Popup) return true;
  }
  return false;
}

std::optional<int> AppRouter::topPopup(const QString& component) const {
  // Searches top-most first, so with two popups of one component the later one is returned.
  for (std::size_t i = entries_.size(); i-- > 0;) {
    if (entries_[i].kind == Kind::Popup && entries_[i].component == component) return entries_[i].key;
  }
  return std::nullopt;
}

std::optional<int> AppRouter::topEntryPopup() const {
  if (entries_.empty() || entries_.back().kind != Kind::Popup) return std::nullopt;
  return entries_.back().key;
}

}  // namespace kiosk
