#include "qt/window_binder.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTimer>
#include <QTreeWidget>

#include "qt/control_widgets.h"
#include "qt/gui_thread_tasks.h"

namespace floravin {
namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }
std::string S(const QString& text) { return text.toStdString(); }

constexpr int kIndexRole = Qt::UserRole;
// The widest a column grows to fit its texts by itself.
constexpr int kWidestColumn = 240;
constexpr char kUserSizedColumns[] = "floravinUserSizedColumns";
constexpr int kValueRole = Qt::UserRole + 1;

// Keeps a view's scroll position across a redraw.
class ScrollKeeper {
 public:
  explicit ScrollKeeper(QAbstractItemView* view)
      : view_(view),
        vertical_(view->verticalScrollBar()->value()),
        horizontal_(view->horizontalScrollBar()->value()) {}
  ~ScrollKeeper() {
    view_->verticalScrollBar()->setValue(vertical_);
    view_->horizontalScrollBar()->setValue(horizontal_);
  }

 private:
  QAbstractItemView* view_;
  int vertical_;
  int horizontal_;
};

// Selects item (or nothing) without moving the current item, so the view does not scroll.
void SelectQuietly(QTreeWidget* view, QTreeWidgetItem* item) {
  QItemSelectionModel* model = view->selectionModel();
  if (!item) {
    model->clearSelection();
    return;
  }
  const QModelIndex index = view->indexFromItem(item);
  model->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

int SelectedRow(QTreeWidget* list) {
  const auto selected = list->selectedItems();
  return selected.isEmpty() ? -1 : list->indexOfTopLevelItem(selected.front());
}

int SelectedTreeIndex(QTreeWidget* tree) {
  const auto selected = tree->selectedItems();
  return selected.isEmpty() ? -1 : selected.front()->data(0, kIndexRole).toInt();
}

// Writes the cells of row that differ from what the item shows (was: the row it was last
// given, or nothing for a new item).
void SetRowTexts(QTreeWidgetItem* item, const TableRow& row, const TableRow* was, int columns) {
  static const std::string kNone;
  for (int column = 0; column < columns; ++column) {
    const auto c = static_cast<std::size_t>(column);
    const std::string& text = c < row.size() ? row[c] : kNone;
    if (was) {
      const std::string& shown = c < was->size() ? (*was)[c] : kNone;
      if (shown == text) continue;
    } else if (text.empty()) {
      continue;
    }
    item->setText(column, Q(text));
  }
}

// How wide a text looks, in narrow characters: a CJK character or other wide one counts two.
// Measuring text with a font is slow (glyph lookup and font fallback); this picks the one text
// per column worth measuring.
int LooksWide(const QString& text) {
  int width = 0;
  for (const QChar ch : text) width += ch.unicode() >= 0x2E80 ? 2 : 1;
  return width;
}

// The palette's disabled text colour; where a style sheet made it the same as the ordinary
// text colour, halfway between the text and the background.
QColor DimmedTextColour(const QWidget* view) {
  const QPalette& palette = view->palette();
  const QColor text = palette.color(QPalette::Active, QPalette::Text);
  const QColor disabled = palette.color(QPalette::Disabled, QPalette::Text);
  if (disabled != text) return disabled;
  const QColor base = palette.color(QPalette::Active, QPalette::Base);
  return QColor((text.red() + base.red()) / 2, (text.green() + base.green()) / 2,
                (text.blue() + base.blue()) / 2);
}

// Draws a dimmed item in DimmedTextColour, any other in the view's own.
void DrawDimmed(QTreeWidget* tree, QTreeWidgetItem* item, bool dimmed) {
  if (dimmed) {
    item->setForeground(0, DimmedTextColour(tree));
  } else {
    item->setData(0, Qt::ForegroundRole, QVariant());
  }
}

// The same item, whether expanded or dimmed or not.
bool SameItem(const TreeItem& a, const TreeItem& b) {
  return a.text == b.text && a.value == b.value && a.parent == b.parent;
}

bool IsPrefix(const std::vector<TreeItem>& prefix, const std::vector<TreeItem>& whole) {
  return prefix.size() <= whole.size() &&
         std::equal(prefix.begin(), prefix.end(), whole.begin(), SameItem);
}

// Draws a tab page's state on its tab: the caption, enabled, shown.
void RefreshTabPage(QWidget* widget, const ControlState& s) {
  auto* tabs = qobject_cast<QTabWidget*>(
      widget->parentWidget() ? widget->parentWidget()->parentWidget() : nullptr);
  if (!tabs) return;
  const int index = tabs->indexOf(widget);
  if (tabs->tabText(index) != Q(s.text)) tabs->setTabText(index, Q(s.text));
  tabs->setTabEnabled(index, s.enabled);
  tabs->setTabVisible(index, s.visible);
}

// Keeps the right mouse button from selecting: a view selects the item under any button that
// is pressed, and a selection is input its handlers act on. The context menu event that the
// press brings is not a mouse event and still reaches the view.
class RightButtonSelectsNothing final : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseMove:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::RightButton ||
            static_cast<QMouseEvent*>(event)->buttons().testFlag(Qt::RightButton)) {
          return true;
        }
        break;
      default:
        break;
    }
    return QObject::eventFilter(watched, event);
  }
};

}  // namespace

WindowBinder::WindowBinder(QWidget* window, ControlWidgets widgets, WindowState& state,
                           QObject* parent)
    : QObject(parent),
      window_(window),
      widgets_(std::move(widgets)),
      state_(state),
      inbox_(std::make_shared<Inbox>(this)) {
  barClock_.start();
  for (const auto& [name, widget] : widgets_) {
    if (const auto kind = KindOf(widget)) Connect(name, widget, *kind);
  }
  // Changes may come from any thread: mark the control, and have the GUI thread redraw
  // all marked controls once per pass of its event loop.
  subscription_ = state_.Subscribe([inbox = inbox_](const std::string& name) {
    inbox->Put([&name](MarkedControls& dirty) { dirty.insert(name); });
  });
  for (const auto& [name, widget] : widgets_)
    if (state_.Has(name)) Refresh(name);
  for (auto name : {WindowState::kWindow, WindowState::kAlwaysOnTop})
    if (state_.Has(name)) RefreshWindow(std::string(name));
}

// Only the wake-up is posted to the binder. The event itself is not read: it was made on
// another thread, and only Qt's own hand-over (which the race detector cannot see) orders
// that with this one.
void WindowBinder::customEvent(QEvent*) { RefreshPending(); }

WindowBinder::~WindowBinder() {
  inbox_->Close();
  state_.Unsubscribe(subscription_);
}

void WindowBinder::On(std::string_view control, ControlEvent event, Handler handler) {
  auto it = handlers_.find(control);
  if (it == handlers_.end())
    it = handlers_.emplace(std::string(control), decltype(it->second){}).first;
  it->second[event].push_back(std::move(handler));
}

void WindowBinder::OnAny(Handler handler) { anyHandlers_.push_back(std::move(handler)); }

QWidget* WindowBinder::Widget(std::string_view control) const {
  auto it = widgets_.find(control);
  return it == widgets_.end() ? nullptr : it->second;
}

void WindowBinder::Report(const ControlInput& input) {
  emit userInput(Q(input.control), input.event, input.x, input.y);
  const auto any = anyHandlers_;
  for (const auto& handler : any) handler(input);
  auto it = handlers_.find(input.control);
  if (it == handlers_.end()) return;
  auto forEvent = it->second.find(input.event);
  if (forEvent == it->second.end()) return;
  const auto handlers = forEvent->second;
  for (const auto& handler : handlers) handler(input);
}

void WindowBinder::Connect(const std::string& name, QWidget* widget, ControlKind kind) {
  auto report = [this, name](ControlEvent event, int x = 0, int y = 0) {
    Report(ControlInput{name, event, x, y});
  };
  switch (kind) {
    case ControlKind::Button:
      connect(static_cast<QPushButton*>(widget), &QPushButton::clicked, this,
              [report] { report(ControlEvent::Clicked); });
      break;
    case ControlKind::CheckBox:
      connect(static_cast<QCheckBox*>(widget), &QCheckBox::clicked, this,
              [this, name, report](bool checked) {
                state_.SetChecked(name, checked);
                report(ControlEvent::Clicked);
              });
      break;
    case ControlKind::EditBox: {
      const auto typed = [this, name, report](const QString& text) {
        state_.SetText(name, S(text));
        report(ControlEvent::TextChanged);
      };
      if (auto* box = qobject_cast<UpDownBox*>(widget)) {
        connect(box, &QSpinBox::textChanged, this, typed);
      } else if (auto* line = qobject_cast<QLineEdit*>(widget)) {
        connect(line, &QLineEdit::textChanged, this, typed);
      }
      break;
    }
    case ControlKind::ComboBox:
      connect(static_cast<QComboBox*>(widget), &QComboBox::activated, this,
              [this, name, report](int index) {
                state_.SetIndex(name, index);
                report(ControlEvent::ItemChosen);
              });
      break;
    case ControlKind::ReportList: {
      auto* list = static_cast<QTreeWidget*>(widget);
      connect(list, &QTreeWidget::itemSelectionChanged, this, [this, name, list, report] {
        state_.SetIndex(name, SelectedRow(list));
        report(ControlEvent::ItemChosen);
      });
      // A column sized by anyone but the binder (the user's drag, a width restored from the
      // settings) is left at that width.
      connect(list->header(), &QHeaderView::sectionResized, this,
              [this, header = list->header()](int column, int, int) {
                if (autoSizing_) return;
                QList<QVariant> sized = header->property(kUserSizedColumns).toList();
                if (!sized.contains(column)) sized.append(column);
                header->setProperty(kUserSizedColumns, sized);
              });
      break;
    }
    case ControlKind::TreeList:
      ConnectTreeList(name, static_cast<QTreeWidget*>(widget));
      break;
    case ControlKind::TabControl:
      connect(static_cast<QTabWidget*>(widget), &QTabWidget::currentChanged, this,
              [this, name, report](int index) {
                state_.SetIndex(name, index);
                report(ControlEvent::ItemChosen);
              });
      break;
    case ControlKind::PictureBox: {
      auto* box = static_cast<PictureBox*>(widget);
      connect(box, &PictureBox::doubleClicked, this,
              [report] { report(ControlEvent::DoubleClicked); });
      connect(box, &PictureBox::mouseMoved, this,
              [report](int x, int y) { report(ControlEvent::MouseMoved, x, y); });
      break;
    }
    default:
      break;
  }
}

void WindowBinder::ConnectTreeList(const std::string& name, QTreeWidget* tree) {
  connect(tree, &QTreeWidget::itemSelectionChanged, this, [this, name, tree] {
    state_.SetIndex(name, SelectedTreeIndex(tree));
    Report(ControlInput{name, ControlEvent::ItemChosen});
  });
  // The user's expanding and collapsing is kept in the state (it is no input to report).
  const auto expanded = [this, name](QTreeWidgetItem* item, bool open) {
    const int index = item->data(0, kIndexRole).toInt();
    auto& drawn = drawn_[name].treeItems;
    if (index >= 0 && static_cast<std::size_t>(index) < drawn.size())
      drawn[static_cast<std::size_t>(index)].expanded = open;
    state_.SetTreeItemExpanded(name, index, open);
  };
  connect(tree, &QTreeWidget::itemExpanded, this,
          [expanded](QTreeWidgetItem* item) { expanded(item, true); });
  connect(tree, &QTreeWidget::itemCollapsed, this,
          [expanded](QTreeWidgetItem* item) { expanded(item, false); });
}

void WindowBinder::RefreshPending() {
  MarkedControls dirty = inbox_->Take();
  // Focus last: the control may only now have become enabled or visible.
  const bool focus = dirty.erase(std::string(WindowState::kFocus)) > 0;
  for (const auto& name : dirty) Refresh(name);
  if (focus) Refresh(std::string(WindowState::kFocus));
}

void WindowBinder::RefreshWindow(const std::string& name) {
  if (!window_) return;
  const ControlState s = state_.Get(name);
  if (name == WindowState::kWindow) {
    window_->setEnabled(s.enabled);
    // A focus request that came while the window was disabled is carried out now.
    if (s.enabled && !pendingFocus_.empty()) {
      if (QWidget* target = Widget(pendingFocus_)) target->setFocus(Qt::OtherFocusReason);
      pendingFocus_.clear();
    }
  } else if (name == WindowState::kFocus) {
    // A disabled window takes no focus; the request waits for the window to be enabled.
    if (!window_->isEnabled()) {
      pendingFocus_ = s.text;
    } else if (QWidget* target = Widget(s.text)) {
      target->setFocus(Qt::OtherFocusReason);
      pendingFocus_.clear();
    }
  } else if (name == WindowState::kAlwaysOnTop) {
    const bool onTop = window_->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    if (onTop == s.checked) return;
    const bool shown = window_->isVisible();
    window_->setWindowFlag(Qt::WindowStaysOnTopHint, s.checked);
    if (shown) window_->show();  // changing the flag hides a shown window
  }
}

void WindowBinder::Refresh(const std::string& name) {
  if (name == WindowState::kWindow || name == WindowState::kFocus ||
      name == WindowState::kAlwaysOnTop) {
    RefreshWindow(name);
    return;
  }
  QWidget* widget = Widget(name);
  const auto kind = KindOf(widget);
  if (!kind) return;
  RowChanges rowChanges;
  ControlState s = *kind == ControlKind::ReportList ? ReadReportList(name, widget, rowChanges)
                                                     : state_.Get(name);
  const QSignalBlocker blocker(widget);

  if (*kind == ControlKind::TabPage) {
    RefreshTabPage(widget, s);
    return;
  }

  if (widget->isEnabledTo(widget->parentWidget()) != s.enabled) widget->setEnabled(s.enabled);
  if (widget->isHidden() == s.visible) widget->setVisible(s.visible);
  RefreshContent(name, widget, *kind, s, std::move(rowChanges));
}

void WindowBinder::RefreshContent(const std::string& name, QWidget* widget, ControlKind kind,
                                  const ControlState& s, RowChanges rowChanges) {
  switch (kind) {
    case ControlKind::Label: {
      auto* label = static_cast<QLabel*>(widget);
      if (label->text() != Q(s.text)) label->setText(Q(s.text));
      break;
    }
    case ControlKind::Button: {
      auto* button = static_cast<QPushButton*>(widget);
      if (button->text() != Q(s.text)) button->setText(Q(s.text));
      break;
    }
    case ControlKind::CheckBox: {
      auto* box = static_cast<QCheckBox*>(widget);
      if (box->text() != Q(s.text)) box->setText(Q(s.text));
      if (box->isChecked() != s.checked) box->setChecked(s.checked);
      break;
    }
    case ControlKind::GroupBox: {
      auto* box = static_cast<QGroupBox*>(widget);
      if (box->title() != Q(s.text)) box->setTitle(Q(s.text));
      break;
    }
    case ControlKind::EditBox:
      // A multi-line box is the activity log's view and is fed by the log itself.
      if (auto* box = qobject_cast<UpDownBox*>(widget)) {
        if (box->Editor()->text() != Q(s.text)) box->SetText(Q(s.text));
      } else if (auto* line = qobject_cast<QLineEdit*>(widget)) {
        if (line->text() != Q(s.text)) line->setText(Q(s.text));
      }
      break;
    case ControlKind::ComboBox:
      RefreshCombo(name, widget, s);
      break;
    case ControlKind::ReportList:
      RefreshReportList(name, widget, s, std::move(rowChanges));
      break;
    case ControlKind::TreeList:
      RefreshTreeList(name, widget, s);
      break;
    case ControlKind::ProgressBar:
      RefreshProgressBar(static_cast<QProgressBar*>(widget), s);
      break;
    case ControlKind::StatusBar: {
      auto* bar = static_cast<StatusBar*>(widget);
      for (int i = 0; i < static_cast<int>(s.parts.size()); ++i)
        bar->SetPartText(i, Q(s.parts[static_cast<std::size_t>(i)]));
      break;
    }
    case ControlKind::PictureBox: {
      auto& drawn = drawn_[name];
      if (drawn.picture != s.picture) {
        static_cast<PictureBox*>(widget)->SetImageBytes(s.picture);
        drawn.picture = s.picture;
      }
      break;
    }
    case ControlKind::TabControl: {
      auto* tabs = static_cast<QTabWidget*>(widget);
      if (s.index >= 0 && s.index < tabs->count() && s.index != tabs->currentIndex())
        tabs->setCurrentIndex(s.index);
      break;
    }
    default:
      break;
  }
}

void WindowBinder::RefreshProgressBar(QProgressBar* bar, const ControlState& s) {
  if (bar->maximum() == s.maximum && bar->value() == s.value) return;
  // A progress bar repaints itself at once on every visible step; a sweep moves its bars
  // hundreds of times a second, so the change is drawn with the next paint instead.
  // A bar is drawn at most once per kBarPaintMs: a step that comes sooner is drawn
  // with the next one, or when that time is up.
  const qint64 now = barClock_.elapsed();
  const bool due = barRepaintDue_.contains(bar);  // its drawing already waits
  bar->setUpdatesEnabled(false);
  if (bar->maximum() != s.maximum) bar->setRange(0, s.maximum);
  if (bar->value() != s.value) bar->setValue(s.value);
  if (due) return;
  const auto painted = barPainted_.find(bar);
  const qint64 since = painted == barPainted_.end() ? kBarPaintMs : now - painted->second;
  if (since >= kBarPaintMs) {
    barPainted_[bar] = now;
    bar->setUpdatesEnabled(true);
    return;
  }
  barRepaintDue_.insert(bar);
  QTimer::singleShot(static_cast<int>(kBarPaintMs - since), this,
                     [this, bar, alive = QPointer<QProgressBar>(bar)] {
                       barRepaintDue_.erase(bar);
                       if (!alive) return;
                       barPainted_[bar] = barClock_.elapsed();
                       bar->setUpdatesEnabled(true);
                     });
}

void WindowBinder::RefreshCombo(const std::string& name, QWidget* widget, const ControlState& s) {
  auto* combo = static_cast<QComboBox*>(widget);
  auto& drawn = drawn_[name];
  if (drawn.items != s.items) {
    combo->clear();
    int widest = 0;
    for (const auto& item : s.items) {
      combo->addItem(Q(item.text), QVariant::fromValue<qint64>(item.value));
      widest = std::max(widest, combo->fontMetrics().horizontalAdvance(Q(item.text)));
    }
    // The drop-down list shows whole item texts even when the box is narrow.
    combo->view()->setMinimumWidth(widest + 24);
    drawn.items = s.items;
  }
  const int index = s.index < combo->count() ? s.index : -1;
  if (combo->currentIndex() != index) combo->setCurrentIndex(index);
}

ControlState WindowBinder::ReadReportList(const std::string& name, QWidget* widget,
                                          RowChanges& changes) {
  const TableRow kNoRow;
  const std::vector<TableRow>& drawn = drawn_[name].rows;
  // Rows are compared with the drawn copy, which the list's items show one to one; should
  // they ever differ in number, every row counts as changed.
  const bool itemsMatch =
      static_cast<std::size_t>(static_cast<QTreeWidget*>(widget)->topLevelItemCount()) ==
      drawn.size();
  ControlState s;
  state_.Look(name, [&](const ControlState& c) {
    changes.count = c.rows.size();
    for (std::size_t i = 0; i < c.rows.size(); ++i) {
      if (!itemsMatch || i >= drawn.size() || drawn[i] != c.rows[i])
        changes.rows.emplace_back(i, c.rows[i]);
    }
    // Every field but the rows. (A field added to ControlState is added here too.)
    s.text = c.text;
    s.checked = c.checked;
    s.enabled = c.enabled;
    s.visible = c.visible;
    s.index = c.index;
    s.items = c.items;
    s.treeItems = c.treeItems;
    s.maximum = c.maximum;
    s.value = c.value;
    s.picture = c.picture;
    s.parts = c.parts;
    s.scrollRow = c.scrollRow;
    s.scrollRequests = c.scrollRequests;
  });
  return s;
}

void WindowBinder::RefreshReportList(const std::string& name, QWidget* widget,
                                     const ControlState& s, RowChanges changes) {
  auto* list = static_cast<QTreeWidget*>(widget);
  auto& drawn = drawn_[name];
  if (!changes.rows.empty() || changes.count != drawn.rows.size()) {
    const ScrollKeeper keep(list);
    const int columns = list->columnCount();
    const int wanted = static_cast<int>(changes.count);
    int have = list->topLevelItemCount();
    if (wanted == 0) {
      list->clear();  // one change for the view instead of one per row
      have = 0;
    }
    while (have > wanted) delete list->takeTopLevelItem(--have);
    {
      // Rows that stay are rewritten in place. Each text change would tell the view about
      // its cell on its own, and the view looks every cell up among all rows: a countdown
      // that changes every row of a long list would cost the square of its length. The view
      // is told nothing and repaints what it shows once instead; its rows stay as they were.
      const QSignalBlocker quiet(list->model());
      for (const auto& [r, row] : changes.rows) {
        const int i = static_cast<int>(r);
        if (i >= have) break;  // the changes are in row order
        const TableRow* was = r < drawn.rows.size() ? &drawn.rows[r] : nullptr;
        SetRowTexts(list->topLevelItem(i), row, was, columns);
      }
    }
    list->viewport()->update();
    QList<QTreeWidgetItem*> added;
    for (const auto& [r, row] : changes.rows) {
      if (static_cast<int>(r) < have) continue;
      auto* item = new QTreeWidgetItem;
      SetRowTexts(item, row, nullptr, columns);
      added.append(item);
    }
    list->addTopLevelItems(added);
    drawn.rows.resize(changes.count);
    for (auto& [r, row] : changes.rows) drawn.rows[r] = std::move(row);
    // New rows widen the columns whose texts they do not fit in, up to kWidestColumn; columns
    // never shrink here, so the table does not jump as rows come and go, and a column the
    // user has sized keeps the user's width.
    const QFontMetrics metrics = list->fontMetrics();
    const QVariant userSized = list->header()->property(kUserSizedColumns);
    const QList<QVariant> userColumns =
        userSized.isValid() ? userSized.toList() : QList<QVariant>{};
    for (int column = 0; column + 1 < columns && !added.isEmpty(); ++column) {
      if (userColumns.contains(column)) continue;
      const QTreeWidgetItem* widest = added.front();
      int widestLooks = 0;
      for (const QTreeWidgetItem* item : added) {
        const int looks = LooksWide(item->text(column));
        if (looks > widestLooks) {
          widest = item;
          widestLooks = looks;
        }
      }
      const int need =
          std::min(metrics.horizontalAdvance(widest->text(column)) + 12, kWidestColumn);
      if (need > list->columnWidth(column)) {
        autoSizing_ = true;
        list->setColumnWidth(column, need);
        autoSizing_ = false;
      }
    }
  }
  if (SelectedRow(list) != s.index) {
    const ScrollKeeper keep(list);
    SelectQuietly(list, s.index >= 0 ? list->topLevelItem(s.index) : nullptr);
  }
  if (drawn.scrollRequests != s.scrollRequests) {
    drawn.scrollRequests = s.scrollRequests;
    if (QTreeWidgetItem* item = s.scrollRow >= 0 ? list->topLevelItem(s.scrollRow) : nullptr)
      list->scrollToItem(item);
  }
}

void WindowBinder::SetTreeMenu(std::string_view control, MenuEntries entries) {
  auto* tree = qobject_cast<QTreeWidget*>(Widget(control));
  if (!tree) return;
  const std::string name(control);
  const bool first = !menus_.contains(name);
  menus_[name] = std::move(entries);
  if (!first) return;
  tree->setContextMenuPolicy(Qt::CustomContextMenu);
  // A right click opens the menu and nothing else.
  tree->viewport()->installEventFilter(new RightButtonSelectsNothing(tree));
  connect(tree, &QWidget::customContextMenuRequested, this,
          [this, name](const QPoint& position) { ShowTreeMenu(name, position); });
}

void WindowBinder::ShowTreeMenu(const std::string& name, const QPoint& position) {
  auto* tree = qobject_cast<QTreeWidget*>(Widget(name));
  const auto menu = menus_.find(name);
  if (!tree || menu == menus_.end()) return;
  QTreeWidgetItem* under = tree->itemAt(position);
  if (!under) return;
  // The item as drawn: the one the user sees under the pointer.
  const int index = under->data(0, kIndexRole).toInt();
  const auto& drawn = drawn_[name].treeItems;
  if (index < 0 || static_cast<std::size_t>(index) >= drawn.size()) return;
  const TreeItem item = drawn[static_cast<std::size_t>(index)];
  const std::vector<std::string> entries = menu->second(item);
  if (entries.empty()) return;
  if (menu_) menu_->close();
  menu_ = new QMenu(tree);
  menu_->setAttribute(Qt::WA_DeleteOnClose);
  for (const std::string& entry : entries) {
    connect(menu_->addAction(Q(entry)), &QAction::triggered, this,
            [this, name, entry, value = item.value] {
              ControlInput input{name, ControlEvent::MenuChosen};
              input.item = entry;
              input.value = value;
              Report(input);
            });
  }
  menu_->popup(tree->viewport()->mapToGlobal(position));
}

void WindowBinder::RefreshTreeList(const std::string& name, QWidget* widget,
                                   const ControlState& s) {
  auto* tree = static_cast<QTreeWidget*>(widget);
  auto& drawn = drawn_[name];
  if (drawn.treeItems != s.treeItems) {
    const ScrollKeeper keep(tree);
    std::size_t start = drawn.treeItems.size();
    if (!IsPrefix(drawn.treeItems, s.treeItems)) {
      tree->clear();
      start = 0;
    }
    // Items in the tree, by index, to hang children on and to expand.
    std::vector<QTreeWidgetItem*> byIndex(s.treeItems.size(), nullptr);
    QTreeWidgetItemIterator it(tree);
    for (; *it; ++it) {
      const int index = (*it)->data(0, kIndexRole).toInt();
      if (index >= 0 && static_cast<std::size_t>(index) < start)
        byIndex[static_cast<std::size_t>(index)] = *it;
    }
    for (std::size_t i = start; i < s.treeItems.size(); ++i) {
      const TreeItem& source = s.treeItems[i];
      auto* item = new QTreeWidgetItem(QStringList{Q(source.text)});
      // A row cut at the tree's edge can be read whole.
      item->setToolTip(0, Q(source.text));
      item->setData(0, kIndexRole, static_cast<int>(i));
      item->setData(0, kValueRole, QVariant::fromValue<qint64>(source.value));
      QTreeWidgetItem* parent = nullptr;
      if (source.parent >= 0 && static_cast<std::size_t>(source.parent) < i)
        parent = byIndex[static_cast<std::size_t>(source.parent)];
      if (parent) {
        parent->addChild(item);
      } else {
        tree->addTopLevelItem(item);
      }
      byIndex[i] = item;
    }
    // Expanded last, once every item has its children.
    for (std::size_t i = 0; i < s.treeItems.size(); ++i) {
      const bool known = i < start;
      if (!byIndex[i]) continue;
      if (!known || drawn.treeItems[i].expanded != s.treeItems[i].expanded)
        byIndex[i]->setExpanded(s.treeItems[i].expanded);
      if (!known || drawn.treeItems[i].dimmed != s.treeItems[i].dimmed)
        DrawDimmed(tree, byIndex[i], s.treeItems[i].dimmed);
    }
    drawn.treeItems = s.treeItems;
  }
  if (SelectedTreeIndex(tree) != s.index) {
    const ScrollKeeper keep(tree);
    QTreeWidgetItem* target = nullptr;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
      if ((*it)->data(0, kIndexRole).toInt() == s.index) target = *it;
    SelectQuietly(tree, s.index >= 0 ? target : nullptr);
  }
}

}  // namespace floravin
