/*
 * Places child widgets by arithmetic rather than Qt layouts, and gives a few Qt widgets behaviour
 * of their own. Laid-out rectangles, sizes and shares are stored as dynamic properties on the
 * widgets they describe, so this data goes when the widget does. SetStretch and FollowResizes
 * write them; on a resize an event filter has Growth and StretchedGeometry read them back and work
 * out new rectangles. Each result starts from the laid-out rectangle, not the current one, so
 * rounding does not build up over many resizes.
 */
#include "qt/control_widgets.h"

#include <QEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRegularExpressionValidator>
#include <QStackedWidget>
#include <QVariant>
#include <algorithm>

namespace floravin {

namespace {

constexpr char kPlacedGeometry[] = "floravinPlacedGeometry";
constexpr char kLaidOutGeometry[] = "floravinLaidOutGeometry";
constexpr char kStretchShares[] = "floravinStretch";
constexpr char kLaidOutSize[] = "floravinLaidOutSize";

// Places the followed container's children anew on each resize.
class ResizeFollower final : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Resize) {
      auto* container = static_cast<QWidget*>(watched);
      // The filter runs before the container handles the event itself, but size() is already the
      // new one by then.
      const QSize growth = Growth(container);
      for (QObject* object : container->children()) {
        auto* child = qobject_cast<QWidget*>(object);
        // A child that is a window of its own, such as a dialog, is left out because its geometry
        // is in screen coordinates.
        if (child && child->property(kStretchShares).isValid() && !child->isWindow())
          child->setGeometry(StretchedGeometry(child, growth));
      }
    }
    return QObject::eventFilter(watched, event);
  }
};

class CompactTabBar : public QTabBar {
 public:
  using QTabBar::QTabBar;

 protected:
  QSize tabSizeHint(int index) const override {
    QSize size = QTabBar::tabSizeHint(index);
    size.setHeight(20);
    return size;
  }
};

}  // namespace

void SetStretch(QWidget* widget, const QRect& laidOut, const StretchShares& shares) {
  widget->setProperty(kLaidOutGeometry, laidOut);
  widget->setProperty(kStretchShares,
                      QVariantList{shares.left, shares.top, shares.right, shares.bottom});
}

QRect StretchedGeometry(const QWidget* widget, const QSize& growth) {
  const QVariant shares = widget->property(kStretchShares);
  const QVariant laidOut = widget->property(kLaidOutGeometry);
  if (!shares.isValid() || !laidOut.isValid()) return widget->geometry();
  const QVariantList s = shares.toList();
  const QRect r = laidOut.toRect();
  // The cast cuts towards zero, so adding or taking a half first rounds to the nearest pixel: a
  // share of 0.5 of 5 pixels is 2.5 and moves the edge by 3.
  const auto moved = [](int at, double share, int by) {
    return at + static_cast<int>(share * by + (share * by >= 0 ? 0.5 : -0.5));
  };
  // Edges are moved and the size is taken from them, so neighbours that share an edge and its
  // share stay flush. Left 10, width 100, shares 0.5 and 1, growth 31: left becomes 26, right 110
  // + 31 = 141, width 115. The right edge is left + width because QRect::right() is one pixel
  // less.
  const int left = moved(r.left(), s[0].toDouble(), growth.width());
  const int top = moved(r.top(), s[1].toDouble(), growth.height());
  const int right = moved(r.left() + r.width(), s[2].toDouble(), growth.width());
  const int bottom = moved(r.top() + r.height(), s[3].toDouble(), growth.height());
  return QRect(left, top, std::max(right - left, 0), std::max(bottom - top, 0));
}

void FollowResizes(QWidget* container, const QSize& laidOut) {
  container->setProperty(kLaidOutSize, laidOut);
  // The container owns its follower, which therefore lives exactly as long as it is needed.
  container->installEventFilter(new ResizeFollower(container));
}

QSize Growth(const QWidget* container) {
  const QVariant laidOut = container->property(kLaidOutSize);
  if (!laidOut.isValid()) return {};
  const QSize grown = container->size() - laidOut.toSize();
  return QSize(std::max(grown.width(), 0), std::max(grown.height(), 0));
}

PictureBox::PictureBox(QWidget* parent) : QLabel(parent) {
  // Without tracking, Qt reports mouse movement only while a button is held.
  setMouseTracking(true);
  setAlignment(Qt::AlignCenter);
}

void PictureBox::SetImageBytes(const std::string& bytes) {
  // Cleared first, so that empty or undecodable bytes leave a null image, which ShowImage turns
  // into an empty box.
  image_ = QPixmap();
  if (!bytes.empty())
    image_.loadFromData(reinterpret_cast<const uchar*>(bytes.data()),
                        static_cast<uint>(bytes.size()));
  ShowImage();
}

// Scales from the kept original each time, so a box that shrinks and grows again regains full
// detail. A 200 x 100 image in a 100 x 100 box is shown as 100 x 50.
void PictureBox::ShowImage() {
  if (image_.isNull()) {
    clear();
    return;
  }
  if (image_.width() <= width() && image_.height() <= height()) {
    setPixmap(image_);
  } else {
    setPixmap(image_.scaled(size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
  }
}

void PictureBox::mouseDoubleClickEvent(QMouseEvent* event) {
  QLabel::mouseDoubleClickEvent(event);
  emit doubleClicked();
}

void PictureBox::mouseMoveEvent(QMouseEvent* event) {
  QLabel::mouseMoveEvent(event);
  const QPoint p = event->position().toPoint();
  emit mouseMoved(p.x(), p.y());
}

void PictureBox::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  ShowImage();
}

UpDownBox::UpDownBox(QWidget* parent) : QSpinBox(parent) {
  // This takes the place of the spin box's own range check while typing; the pattern also accepts
  // an empty text.
  lineEdit()->setValidator(
      new QRegularExpressionValidator(QRegularExpression("[0-9]*"), lineEdit()));
  // An empty or out-of-range text goes back to the last value when the box loses the focus.
  setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
  setKeyboardTracking(true);
}

void UpDownBox::SetText(const QString& text) {
  bool ok = false;
  const int number = text.toInt(&ok);
  // The comparison with the number's own spelling keeps a text like "007" as it is: setValue would
  // show "7". Such a text, like one out of range, goes to the editor alone.
  if (ok && number >= minimum() && number <= maximum() && QString::number(number) == text) {
    setValue(number);
  } else {
    lineEdit()->setText(text);
  }
}

// Only the editor is made read-only; a read-only spin box would refuse the arrows too.
void UpDownBox::SetTypingAllowed(bool allowed) { lineEdit()->setReadOnly(!allowed); }

// The tab bar is replaced here because Qt requires that before the first page is added.
TabControl::TabControl(QWidget* parent) : QTabWidget(parent) {
  setTabBar(new CompactTabBar(this));
  // The pages move with the stack that holds them.
  if (auto* stack = findChild<QStackedWidget*>()) stack->installEventFilter(this);
}

void TabControl::PlaceOnPage(QWidget* page, QWidget* child, const QRect& geometry) {
  child->setParent(page);
  child->setProperty(kPlacedGeometry, geometry);
  // On a page this property is just a flag that the filter is installed; on a child it holds the
  // rectangle.
  if (!page->property(kPlacedGeometry).toBool()) {
    page->setProperty(kPlacedGeometry, true);
    page->installEventFilter(this);
  }
  Reposition(page);
}

bool TabControl::eventFilter(QObject* watched, QEvent* event) {
  const auto type = event->type();
  if (type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show) {
    // Every page is redone whichever object sent the event, since a move of the stack shifts the
    // origin of them all.
    for (int i = 0; i < count(); ++i) Reposition(widget(i));
  }
  return QTabWidget::eventFilter(watched, event);
}

// Turns tab control coordinates into page coordinates: with the page's corner at (2, 22), a child
// laid out at (10, 50) goes to (8, 28). Children not added through PlaceOnPage are left alone.
void TabControl::Reposition(QWidget* page) {
  if (!page) return;
  const QPoint origin = page->mapTo(this, QPoint(0, 0));
  for (QObject* object : page->children()) {
    auto* child = qobject_cast<QWidget*>(object);
    if (!child) continue;
    const QVariant placed = child->property(kPlacedGeometry);
    if (!placed.isValid()) continue;
    // With a stretch, the rectangle given to SetStretch is used instead of the one given to
    // PlaceOnPage, so it too must be relative to the tab control. The growth is the tab control's
    // own, measured from the size passed to FollowResizes for it.
    const QRect rect = child->property(kStretchShares).isValid()
                           ? StretchedGeometry(child, Growth(this))
                           : placed.toRect();
    child->setGeometry(rect.translated(-origin));
  }
}

StatusBar::StatusBar(const std::vector<Cell>& parts, QWidget* parent) : QWidget(parent) {
  for (const auto& part : parts) {
    auto* cell = new QLabel(part.text, this);
    cell->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    cell->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    cell->setContentsMargins(2, 0, 2, 0);
    cells_.push_back(cell);
    widths_.push_back(part.width);
  }
  Arrange();
}

QLabel* StatusBar::PartCell(int index) const {
  // An index out of range gives null, which PartText turns into an empty text and SetPartText
  // ignores.
  if (index < 0 || index >= PartCount()) return nullptr;
  return cells_[static_cast<std::size_t>(index)];
}

QString StatusBar::PartText(int index) const {
  const QLabel* cell = PartCell(index);
  return cell ? cell->text() : QString();
}

void StatusBar::SetPartText(int index, const QString& text) {
  if (QLabel* cell = PartCell(index); cell && cell->text() != text) cell->setText(text);
}

void StatusBar::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Arrange();
}

void StatusBar::Arrange() {
  int left = 0;
  for (std::size_t i = 0; i < cells_.size(); ++i) {
    // A negative width takes what is left: parts of 100, 50 and -1 in a bar of 400 give the last
    // one 250. In a bar that is too narrow it gets 0.
    const int width = widths_[i] < 0 ? std::max(0, this->width() - left) : widths_[i];
    cells_[i]->setGeometry(left, 0, width, height());
    left += width;
  }
}

}  // namespace floravin
