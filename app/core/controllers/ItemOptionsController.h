// The item-options popup's controller: one per opened popup, for the one menu entry it
// shows. Loads the entry's option groups and options, holds the customer's choices per
// group, checks them against each group's rules and puts the working copy in the basket.
//
// The popup makes it, registers it in the container while it is open and removes it when
// it closes. Choice rules: a one-choice group (selection count 1) holds one option; any
// other group ticks and unticks. Required one-choice groups start with their first option.
// `addOptions` checks the groups in the order of their choices (required groups first):
// required one-choice: exactly one; other required: at least one; every group but a
// required one with selection count 0: at most the selection count. The first failure
// opens "OptionCheckDialog" {"message"} and nothing is added; a pass adds the copy
// (merging with an equal line) and pops the popup. The quantity never drops below 1.
// Qt thread only.
#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <optional>
#include <utility>
#include <vector>

#include "store/Models.h"

namespace kiosk {

class AppRouter;

class ItemOptionsController : public QObject {
  Q_OBJECT
  // The menu entry shown (an entry map of the menu list); set before `onInit`.
  Q_PROPERTY(QVariantMap item READ itemMap WRITE setItemMap NOTIFY changed)
  // The copy the customer edits, as a basket line map; empty until `onInit`.
  Q_PROPERTY(QVariantMap workingItem READ workingItemMap NOTIFY changed)
  Q_PROPERTY(int quantity READ quantity NOTIFY changed)
  // (item price + chosen option prices) × quantity, as the basket line would total.
  Q_PROPERTY(double totalPrice READ totalPrice NOTIFY changed)
  Q_PROPERTY(QVariantList optionCategories READ optionCategoryList NOTIFY changed)
  Q_PROPERTY(QVariantList optionItems READ optionItemList NOTIFY changed)
  // Group id → list of chosen "optionEntityId"s.
  Q_PROPERTY(QVariantMap selectedOptionIds READ selectedOptionIdMap NOTIFY changed)
  Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)

 public:
  explicit ItemOptionsController(QObject* parent = nullptr);
  explicit ItemOptionsController(ItemMd item, QObject* parent = nullptr);
  ~ItemOptionsController() override;

  const ItemMd& item() const { return item_; }
  void setItem(ItemMd item);
  const std::optional<ItemMd>& workingItem() const { return workingItem_; }
  const QList<OptionCategory>& optionCategories() const { return optionCategories_; }
  const QList<ItemOptionMd>& optionItems() const { return optionItems_; }
  using Choices = std::vector<std::pair<QString, QStringList>>;
  const Choices& selectedOptionIds() const { return selectedOptionIds_; }
  bool isLoading() const { return isLoading_; }

  // Loads the groups and their options and preselects; completes when done.
  QCoro::Task<> onInit();
  // QML: starts `onInit`.
  Q_INVOKABLE void init();

  Q_INVOKABLE void incrementQty();
  // Lowers the quantity while it is above 1.
  Q_INVOKABLE void decrementQty();
  // The options of one group, in the engine's order.
  Q_INVOKABLE QVariantList optionsOf(const QString& optionGroupId) const;
  Q_INVOKABLE bool isSelected(const QString& optionGroupId, const QString& optionEntityId) const;
  // A radio choice: the group holds this option alone.
  Q_INVOKABLE void selectOption(const QString& optionGroupId, const QString& optionEntityId);
  // A check box: ticking appends, unticking removes (the group may end with none).
  Q_INVOKABLE void setOptionChecked(const QString& optionGroupId, const QString& optionEntityId,
                                    bool checked);
  // Checks the choices and adds the item, or shows why not; `context` null: the global
  // navigation context. Ignored once the item was added.
  void addOptions(AppRouter* context);
  Q_INVOKABLE void addOptions();
  void _showDialog(const QString& message, AppRouter* context);

  QVariantMap itemMap() const;
  void setItemMap(const QVariantMap& map);
  QVariantMap workingItemMap() const;
  int quantity() const;
  double totalPrice() const;
  QVariantList optionCategoryList() const;
  QVariantList optionItemList() const;
  QVariantMap selectedOptionIdMap() const;

 signals:
  void changed();

 private:
  const OptionCategory* group(const QString& optionGroupId) const;
  QStringList* choicesOf(const QString& optionGroupId);
  std::optional<QString> checkChoices() const;

  ItemMd item_;
  std::optional<ItemMd> workingItem_;
  QList<OptionCategory> optionCategories_;
  QList<ItemOptionMd> optionItems_;
  Choices selectedOptionIds_;
  bool isLoading_ = false;
  bool added_ = false;
};

}  // namespace kiosk
