#pragma once

#include <QLabel>
#include <QRect>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QWidget>
#include <string>
#include <vector>

// The widgets the window builder makes for control kinds that Qt has no exact match for.
namespace floravin {

// A picture box: shows image bytes as they came (scaled down only when larger than the box)
// and reports double clicks and mouse movement in its own coordinates.
class PictureBox : public QLabel {
  Q_OBJECT
 public:
  explicit PictureBox(QWidget* parent = nullptr);
  // Bytes that are not an image (or none) leave the box empty.
  void SetImageBytes(const std::string& bytes);
  bool HasImage() const { return !image_.isNull(); }

 signals:
  void doubleClicked();
  void mouseMoved(int x, int y);

 protected:
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void ShowImage();
  QPixmap image_;
};

// An edit box with up-down arrows: digits only, a length limit, and a range for the arrows.
// Its text may be anything the user is typing (also empty) until the box loses the focus.
class UpDownBox : public QSpinBox {
  Q_OBJECT
 public:
  explicit UpDownBox(QWidget* parent = nullptr);
  QLineEdit* Editor() const { return lineEdit(); }
  // Shows text as it is; a number in range also becomes the value the arrows step from.
  void SetText(const QString& text);
  // Typing is refused; the arrows still step.
  void SetTypingAllowed(bool allowed);
};

// How a control follows its container as that grows past its laid-out size (the fractions of
// window/control_layout.h's Stretch: left, top, right, bottom).
struct StretchShares {
  double left = 0, top = 0, right = 0, bottom = 0;
};
// Gives widget its laid-out rectangle in its container and its shares of the container's
// growth. A widget given none keeps its rectangle.
void SetStretch(QWidget* widget, const QRect& laidOut, const StretchShares& shares);
// The rectangle widget takes when its container is growth larger than laid out (its own
// geometry when SetStretch was not called).
QRect StretchedGeometry(const QWidget* widget, const QSize& growth);
// Remembers container's laid-out size and, whenever it is resized, places its direct children
// that have a stretch by StretchedGeometry.
void FollowResizes(QWidget* container, const QSize& laidOut);
// How much larger than laid out a container followed by FollowResizes is (nothing when it is
// not followed or smaller).
QSize Growth(const QWidget* container);

// A tab control whose pages place their controls in the tab control's own coordinates (the
// row of tabs included), as the window layout gives them, following their stretch as the
// tab control grows. The tab row is 20 pixels high.
class TabControl : public QTabWidget {
  Q_OBJECT
 public:
  explicit TabControl(QWidget* parent = nullptr);
  // Puts child on page at geometry, given relative to the tab control.
  void PlaceOnPage(QWidget* page, QWidget* child, const QRect& geometry);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Reposition(QWidget* page);
};

// A status bar of fixed-width parts, each a sunken text cell; the last may take the rest.
class StatusBar : public QWidget {
  Q_OBJECT
 public:
  struct Cell {
    QString text;
    int width;  // -1: the rest of the bar
  };
  StatusBar(const std::vector<Cell>& parts, QWidget* parent = nullptr);
  int PartCount() const { return static_cast<int>(cells_.size()); }
  QLabel* PartCell(int index) const;
  QString PartText(int index) const;
  void SetPartText(int index, const QString& text);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Arrange();
  std::vector<QLabel*> cells_;
  std::vector<int> widths_;
};

}  // namespace floravin
