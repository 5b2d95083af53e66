/*
 * Turns a window layout, a list of control descriptions, into live Qt widgets and returns them by
 * control name. BuildWindow sets up the window and walks the list once: MakeWidget creates each
 * control without a parent, then it is parented, measured, placed and entered in the map. Parents
 * are looked up in that same map, so a container has to come before its contents in the list. The
 * control's kind is stored on the widget as a property, which KindOf reads back, also during the
 * build to recognise tab pages.
 */
#include "qt/widget_builder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QTreeWidget>

#include "qt/control_widgets.h"
#include "qt/program_font.h"

namespace floravin {
namespace {

// Dynamic property that BuildWindow writes and KindOf reads; both must use the same name.
constexpr char kKindProperty[] = "floravinKind";
// Room for the arrows that sit to the right of an up-down box.
constexpr int kUpDownArrowWidth = 17;

QString Q(const std::string& text) { return QString::fromStdString(text); }

QRect ToRect(const Geometry& g) { return QRect(g.left, g.top, g.width, g.height); }

// Grows a rectangle evenly up and down to at least height.
QRect AtLeastHigh(QRect rect, int height) {
  if (rect.height() >= height) return rect;
  // An odd remainder goes to the bottom: a height of 14 that needs 17 moves the top up by 1 and
  // the bottom down by 2.
  const int extra = height - rect.height();
  return rect.adjusted(0, -(extra / 2), 0, extra - extra / 2);
}

// The multi-line rule is tested first, then up-down; a plain line edit is what remains. The
// multi-line box takes only the read-only and scroll bar rules.
QWidget* MakeEditBox(const ControlLayout& c) {
  const EditRules& rules = c.edit;
  if (rules.multiLine) {
    auto* box = new QPlainTextEdit;
    box->setReadOnly(rules.readOnly);
    box->setVerticalScrollBarPolicy(rules.verticalScrollBar ? Qt::ScrollBarAlwaysOn
                                                            : Qt::ScrollBarAsNeeded);
    box->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    box->setPlainText(Q(c.text));
    return box;
  }
  if (rules.upDown) {
    auto* box = new UpDownBox;
    box->setRange(rules.upDownMinimum, rules.upDownMaximum);
    box->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    // A maximum length of 0 means no limit from the layout, so Qt's own limit stays; the plain box
    // below does the same.
    if (rules.maxLength > 0) box->Editor()->setMaxLength(rules.maxLength);
    if (rules.centred) box->setAlignment(Qt::AlignCenter);
    box->SetTypingAllowed(!rules.readOnly);
    box->SetText(Q(c.text));
    return box;
  }
  auto* box = new QLineEdit(Q(c.text));
  // Restricts what the user types; text set from code is not checked. The pattern also accepts an
  // empty box. The box owns the validator.
  if (rules.digitsOnly)
    box->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), box));
  if (rules.maxLength > 0) box->setMaxLength(rules.maxLength);
  if (rules.centred) box->setAlignment(Qt::AlignCenter);
  if (rules.password) {
    box->setEchoMode(QLineEdit::Password);
    // 42 is the character code of the asterisk, shown in place of the style's own password
    // character.
    box->setStyleSheet("QLineEdit { lineedit-password-character: 42; }");
  }
  box->setReadOnly(rules.readOnly);
  return box;
}

// A list header that measures its sections in the font it draws them in. QHeaderView measures
// in bold, to leave room for a highlighted section; these headers are never highlighted, and
// the bold measure alone loads a second CJK face (about 5 MB of font file in memory).
class ListHeader final : public QHeaderView {
 public:
  explicit ListHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
    setHighlightSections(false);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);  // as a tree list's own header
  }

 protected:
  QSize sectionSizeFromContents(int logicalIndex) const override {
    // The style may still change the font on first use, so it is applied before the font is
    // measured.
    ensurePolished();
    QStyleOptionHeader option;
    initStyleOption(&option);
    option.section = logicalIndex;
    option.fontMetrics = fontMetrics();
    option.text = model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString();
    // The direction does not matter here: any indicator makes the style reserve room for the
    // arrow.
    if (isSortIndicatorShown()) option.sortIndicator = QStyleOptionHeader::SortDown;
    return style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), this);
  }
};

QWidget* MakeReportList(const ControlLayout& c) {
  auto* list = new QTreeWidget;
  // Set before the columns, labels and header options, so that they all apply to this header,
  // which the list then owns.
  list->setHeader(new ListHeader(list));
  list->setColumnCount(static_cast<int>(c.columns.size()));
  QStringList headers;
  for (const auto& column : c.columns) headers << Q(column);
  list->setHeaderLabels(headers);
  list->setRootIsDecorated(false);
  list->setItemsExpandable(false);
  // Lets the view measure one row and use that height for the rest, which keeps long lists quick.
  list->setUniformRowHeights(true);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->setSelectionBehavior(QAbstractItemView::SelectRows);
  list->setAllColumnsShowFocus(true);
  list->header()->setStretchLastSection(true);
  list->header()->setSectionsMovable(false);
  // Each column starts as wide as its header text.
  list->header()->resizeSections(QHeaderView::ResizeToContents);
  return list;
}

QWidget* MakeTreeList() {
  auto* tree = new QTreeWidget;
  tree->setColumnCount(1);
  tree->setHeaderHidden(true);
  tree->setSelectionMode(QAbstractItemView::SingleSelection);
  tree->setUniformRowHeights(true);
  return tree;
}

// Creates the widget with its content but without parent, name or position, which BuildWindow
// adds. Null means that the kind has nothing to show on screen.
QWidget* MakeWidget(const ControlLayout& c) {
  switch (c.kind) {
    case ControlKind::PictureBox:
      return new PictureBox;
    case ControlKind::TabControl:
      return new TabControl;
    case ControlKind::TabPage:
      return new QWidget;
    case ControlKind::GroupBox: {
      // A framed box whose title sits on the top line, so a 40-pixel box still has room
      // for a row of controls under the title.
      auto* box = new QGroupBox(Q(c.text));
      box->setStyleSheet(
          "QGroupBox { border: 1px solid palette(mid); border-radius: 2px; margin-top: 6px; }"
          "QGroupBox::title { subcontrol-origin: margin; left: 6px; padding: 0 2px; }");
      return box;
    }
    case ControlKind::Panel: {
      auto* panel = new QFrame;
      panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
      panel->setAutoFillBackground(true);
      return panel;
    }
    case ControlKind::Label: {
      auto* label = new QLabel(Q(c.text));
      label->setAlignment((c.edit.centred ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter);
      return label;
    }
    case ControlKind::EditBox:
      return MakeEditBox(c);
    case ControlKind::Button: {
      auto* button = new QPushButton(Q(c.text));
      // Otherwise a button in a dialog could become the one that Enter presses just by having the
      // focus.
      button->setAutoDefault(false);
      return button;
    }
    case ControlKind::CheckBox: {
      auto* box = new QCheckBox(Q(c.text));
      box->setChecked(c.checked);
      return box;
    }
    case ControlKind::ComboBox: {
      auto* combo = new QComboBox;
      // The item's number travels as user data, so code can read the chosen value without going by
      // text or position.
      for (const auto& item : c.items)
        combo->addItem(Q(item.text), QVariant::fromValue<qint64>(item.value));
      combo->setCurrentIndex(c.index);
      return combo;
    }
    case ControlKind::ReportList:
      return MakeReportList(c);
    case ControlKind::TreeList:
      return MakeTreeList();
    case ControlKind::ProgressBar: {
      auto* bar = new QProgressBar;
      // The range goes first, because a progress bar ignores a value outside its current range.
      bar->setRange(0, c.maximum);
      bar->setValue(c.value);
      bar->setTextVisible(false);
      return bar;
    }
    case ControlKind::StatusBar: {
      std::vector<StatusBar::Cell> parts;
      for (const auto& part : c.parts) parts.push_back({Q(part.text), part.width});
      return new StatusBar(parts);
    }
    case ControlKind::Timer:
    case ControlKind::ScriptHost:
      return nullptr;
  }
  return nullptr;
}

// How far a left-aligned label may reach to the right: up to the next control on its row.
int RoomToTheRight(const WindowLayout& layout, const ControlLayout& c) {
  // A label at left 10, 50 wide, with its neighbour at 100 gets 100 - 10 - 2 = 88. The result is
  // at least the label's own width: a neighbour at 61 would give 49, so 50 stays. Without a
  // neighbour the width is unchanged.
  const QRect own = ToRect(c.geometry);
  int room = own.width();
  int nearest = -1;
  for (const auto& other : layout.controls) {
    if (&other == &c || other.parent != c.parent || !other.visible) continue;
    const QRect rect = ToRect(other.geometry);
    // Passes over controls that start before the label's right edge and those lying wholly above
    // or below it; sharing one pixel row counts as the same row.
    if (rect.left() < own.left() + own.width() || rect.bottom() < own.top() ||
        rect.top() > own.bottom())
      continue;
    if (nearest < 0 || rect.left() < nearest) nearest = rect.left();
  }
  if (nearest > 0) room = std::max(room, nearest - own.left() - 2);
  return room;
}

// The geometry a widget gets in its parent, before any tab page offset.
QRect PlacedGeometry(const WindowLayout& layout, const ControlLayout& c, const QWidget* widget) {
  // Measures with the widget's font, so the widget must already have its parent: it inherits the
  // program font from the window that way.
  QRect rect = ToRect(c.geometry);
  const int line = widget->fontMetrics().height();
  switch (c.kind) {
    case ControlKind::Label:
      // The program font is wider than the one the layout was drawn for: a label may use the
      // free room up to its right-hand neighbour.
      if (!c.edit.centred) rect.setWidth(RoomToTheRight(layout, c));
      return AtLeastHigh(rect, line);
    case ControlKind::CheckBox:
      return AtLeastHigh(rect, line);
    case ControlKind::EditBox:
      // The arrows get extra width on the right, so the text field keeps the width the layout gave
      // it.
      if (c.edit.upDown) rect.setWidth(rect.width() + kUpDownArrowWidth);
      return rect;
    default:
      return rect;
  }
}

// Geometry is relative to the parent, so only controls with the same parent can be compared.
// Touching edges do not overlap: a control from 0 to 9 and one starting at 10 are apart.
bool Overlaps(const ControlLayout& a, const ControlLayout& b) {
  return a.parent == b.parent && ToRect(a.geometry).intersects(ToRect(b.geometry));
}

}  // namespace

// Empty for null and for widgets that do not carry the property, such as the inner parts of a
// compound control.
std::optional<ControlKind> KindOf(const QWidget* widget) {
  if (!widget) return std::nullopt;
  const QVariant kind = widget->property(kKindProperty);
  if (!kind.isValid()) return std::nullopt;
  return static_cast<ControlKind>(kind.toInt());
}

// Call it before the window is shown: changing window flags hides a visible window, and nothing
// here shows it again.
ControlWidgets BuildWindow(const WindowLayout& layout, QWidget* window) {
  window->setObjectName(Q(layout.name));
  window->setWindowTitle(Q(layout.title));
  // Set before any control is made, because the controls inherit this font and are measured with
  // it.
  window->setFont(ProgramFont());
  const QSize client(layout.clientWidth, layout.clientHeight);
  if (layout.resizable) {
    // The layout's size is also the smallest, so a resizable window can only grow from it.
    window->setMinimumSize(client);
    window->resize(client);
    FollowResizes(window, client);
  } else {
    window->setFixedSize(client);
    window->setWindowFlag(Qt::WindowMaximizeButtonHint, false);
  }
  window->move(layout.outer.left, layout.outer.top);
  window->setWindowFlag(Qt::WindowStaysOnTopHint, layout.alwaysOnTop);

  ControlWidgets widgets;
  for (std::size_t i = 0; i < layout.controls.size(); ++i) {
    const ControlLayout& c = layout.controls[i];
    QWidget* widget = MakeWidget(c);
    if (!widget) continue;
    widget->setObjectName(Q(c.name));
    widget->setProperty(kKindProperty, static_cast<int>(c.kind));

    QWidget* parent = window;
    if (!c.parent.empty()) {
      // Finds only controls built earlier in this loop. With an unknown parent name, the control
      // lands directly on the window.
      auto it = widgets.find(c.parent);
      if (it != widgets.end()) parent = it->second;
    }

    const Stretch& st = c.stretch;
    const bool stretches = st != Stretch{};
    if (c.kind == ControlKind::TabPage) {
      if (auto* tabs = qobject_cast<TabControl*>(parent)) tabs->addTab(widget, Q(c.text));
    } else if (KindOf(parent) == ControlKind::TabPage) {
      // Two steps up: c.parent names the page, and the page's own parent names the tab control,
      // which does the placing on its pages.
      auto* tabs = qobject_cast<TabControl*>(widgets.at(layout.Find(c.parent)->parent));
      widget->setParent(parent);
      const QRect placed = PlacedGeometry(layout, c, widget);
      if (stretches) SetStretch(widget, placed, {st.left, st.top, st.right, st.bottom});
      tabs->PlaceOnPage(parent, widget, placed);
    } else {
      widget->setParent(parent);
      const QRect placed = PlacedGeometry(layout, c, widget);
      widget->setGeometry(placed);
      // Stretching starts from the placed rectangle, not the layout's, so a widened label or
      // heightened box keeps its correction.
      if (stretches) SetStretch(widget, placed, {st.left, st.top, st.right, st.bottom});
    }
    // A container whose controls follow it when it grows.
    if (layout.resizable && (c.kind == ControlKind::TabControl || c.kind == ControlKind::Panel ||
                             c.kind == ControlKind::GroupBox)) {
      FollowResizes(widget, QSize(c.geometry.width, c.geometry.height));
    }
    // A control laid over an earlier one hides what it covers.
    if (c.kind == ControlKind::Label) {
      // Only earlier controls matter, since Qt stacks later siblings above them. The test uses the
      // layout's rectangles, before a label is widened, so merely reaching into free room does not
      // give it a background.
      for (std::size_t j = 0; j < i; ++j)
        if (Overlaps(layout.controls[j], c)) widget->setAutoFillBackground(true);
    }
    widget->setEnabled(c.enabled);
    // The tab control decides which page shows; making a page visible here would put it on screen
    // beside the current one.
    if (c.kind != ControlKind::TabPage) widget->setVisible(c.visible);
    // The first control of a name keeps the entry; a later one with the same name is still in the
    // window but not in the map.
    widgets.emplace(c.name, widget);
  }
  return widgets;
}

}  // namespace floravin
