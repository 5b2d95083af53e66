#include "qt/qt_user_dialogs.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QThread>
#include <QVBoxLayout>

#include <future>
#include <memory>

#include "base/product_info.h"

namespace floravin {
namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

QMessageBox::Icon ToQt(BoxIcon icon) {
  switch (icon) {
    case BoxIcon::Information:
      return QMessageBox::Information;
    case BoxIcon::Warning:
      return QMessageBox::Warning;
    case BoxIcon::Question:
      return QMessageBox::Question;
    case BoxIcon::None:
      break;
  }
  return QMessageBox::NoIcon;
}

// The icon a box without one of its own gets: what its text says it is.
QMessageBox::Icon IconForText(const QString& text) {
  if (text.startsWith(QString::fromUtf8("警告")) || text.startsWith(QString::fromUtf8("错误")))
    return QMessageBox::Warning;
  return QMessageBox::Information;
}

// Every box has the program's name for a title when its caller gave none.
QString BoxTitle(const std::string& title) {
  return title.empty() ? QString::fromUtf8(product::kName.data(),
                                           static_cast<qsizetype>(product::kName.size()))
                       : Q(title);
}

// A message box wraps a text wider than half the screen (at most 500 pixels), which can leave
// the last few characters of a one-line notice on a line of their own; a text that fits on
// one screen-friendly line keeps the room for it.
void KeepShortTextOnOneLine(QMessageBox& box) {
  auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
  if (!label || label->text().contains('\n')) return;
  constexpr int kOneLineLimit = 640;
  const int width = label->fontMetrics().horizontalAdvance(label->text()) + 4;
  if (width <= kOneLineLimit) label->setMinimumWidth(width);
}

}  // namespace

QWidget* QtUserDialogs::BoxParent() const {
  // A box over a hidden window would open at the screen's corner: it goes over the window the
  // user sees instead.
  if (parentWindow_ && parentWindow_->isVisible()) return parentWindow_;
  if (QWidget* active = QApplication::activeWindow()) return active;
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (top->isVisible() && top->isWindow() && !top->inherits("QMenu") &&
        top->windowType() != Qt::ToolTip && top->windowType() != Qt::Popup) {
      return top;
    }
  }
  return parentWindow_;
}

QtUserDialogs::QtUserDialogs(QWidget* parentWindow) : parentWindow_(parentWindow) {}

void QtUserDialogs::SetParentWindow(QWidget* window) { parentWindow_ = window; }

// From another thread the box is queued to the GUI thread and the caller waits until it is
// done, on a promise rather than Qt's blocking connection (whose hand-over the race
// detector cannot follow). The promise is kept when the queued task has run, or when it is
// dropped unrun (this object gone), so the caller is never left waiting; the thread that
// lets the task go keeps it, so the caller may return at once.
template <typename Fn>
void QtUserDialogs::OnGuiThread(Fn&& fn) {
  if (QThread::currentThread() == thread()) {
    fn();
    return;
  }
  struct Handover {
    std::promise<void> done;
    ~Handover() { done.set_value(); }
  };
  auto handover = std::make_shared<Handover>();
  std::future<void> finished = handover->done.get_future();
  guiTasks_.Post([&fn, handover = std::move(handover)] { fn(); });
  finished.wait();
}

void QtUserDialogs::Message(const std::string& text, const std::string& title, BoxIcon icon) {
  OnGuiThread([&] {
    const QMessageBox::Icon shown = icon == BoxIcon::None ? IconForText(Q(text)) : ToQt(icon);
    QMessageBox box(shown, BoxTitle(title), Q(text), QMessageBox::Ok, BoxParent());
    box.button(QMessageBox::Ok)->setText("确定");
    KeepShortTextOnOneLine(box);
    box.exec();
  });
}

bool QtUserDialogs::AskYesNo(const std::string& text, const std::string& title) {
  bool yes = false;
  OnGuiThread([&] {
    QMessageBox box(QMessageBox::Question, BoxTitle(title), Q(text),
                    QMessageBox::Yes | QMessageBox::No, BoxParent());
    KeepShortTextOnOneLine(box);
    box.button(QMessageBox::Yes)->setText("是");
    box.button(QMessageBox::No)->setText("否");
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::No);
    yes = box.exec() == QMessageBox::Yes;
  });
  return yes;
}

std::optional<std::string> QtUserDialogs::AskNumber(const std::string& prompt,
                                                    const std::string& title,
                                                    const std::string& initial) {
  std::optional<std::string> answer;
  OnGuiThread([&] {
    // Text input held to digits rather than an integer box: account numbers pass 2^31.
    QInputDialog dialog(BoxParent());
    dialog.setWindowTitle(BoxTitle(title));
    dialog.setLabelText(Q(prompt));
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setTextValue(Q(initial));
    dialog.setOkButtonText("确定");
    dialog.setCancelButtonText("取消");
    if (auto* edit = dialog.findChild<QLineEdit*>())
      edit->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edit));
    if (dialog.exec() == QDialog::Accepted) answer = dialog.textValue().toStdString();
  });
  return answer;
}

LapseChoice QtUserDialogs::AskLapse(const std::string& text) {
  LapseChoice choice = LapseChoice::kExit;
  OnGuiThread([&] {
    QMessageBox box(IconForText(Q(text)), BoxTitle({}), Q(text), QMessageBox::NoButton,
                    BoxParent());
    KeepShortTextOnOneLine(box);
    QPushButton* again = box.addButton("重新登录", QMessageBox::AcceptRole);
    again->setObjectName("重新登录");
    QPushButton* exit = box.addButton("退出", QMessageBox::RejectRole);
    exit->setObjectName("退出");
    box.setDefaultButton(again);
    box.setEscapeButton(exit);
    box.exec();
    if (box.clickedButton() == again) choice = LapseChoice::kSignInAgain;
  });
  return choice;
}

void QtUserDialogs::ShowReport(const std::string& title, const std::string& text) {
  OnGuiThread([&] {
    QDialog dialog(BoxParent());
    dialog.setWindowTitle(BoxTitle(title));
    dialog.resize(520, 320);
    auto* layout = new QVBoxLayout(&dialog);
    auto* field = new QPlainTextEdit(Q(text));
    field->setObjectName("报告内容");
    field->setReadOnly(true);
    field->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    layout->addWidget(field);
    auto* buttons = new QDialogButtonBox;
    auto* copy = buttons->addButton("复制", QDialogButtonBox::ActionRole);
    auto* ok = buttons->addButton("确定", QDialogButtonBox::AcceptRole);
    QObject::connect(copy, &QPushButton::clicked, &dialog,
                     [field] { QApplication::clipboard()->setText(field->toPlainText()); });
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    layout->addWidget(buttons);
    dialog.exec();
  });
}

}  // namespace floravin
