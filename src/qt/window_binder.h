#pragma once

#include <QElapsedTimer>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/control_input.h"
#include "qt/gui_thread_tasks.h"
#include "qt/widget_builder.h"
#include "window/window_state.h"

class QProgressBar;
class QTreeWidget;

namespace floravin {

// Keeps the widgets of a window built by BuildWindow and a WindowState in step.
//
// Core to window: any thread may change the state. Each change marks its control; once per
// pass of the GUI event loop the marked controls are redrawn from WindowState::Get (signals
// blocked, so a redraw is never taken for user input). A list keeps its selection (the
// state's index) and scroll position across redraws, and scrolls a row into view when the
// state asks (WindowState::ScrollToRow). WindowState::kWindow's enabled state
// enables the window; kFocus moves the input focus (a request made while the window is
// disabled is carried out when it is enabled again); kAlwaysOnTop sets that mode. Showing
// and hiding the window itself is left to the window's code. On construction every control
// the state already holds is drawn from it; controls the state has never heard of keep the
// state they were built with.
//
// Window to core: user input is first written into the state (checked, text, index), then
// reported to the handlers registered with On / OnAny and through the userInput signal, on
// the GUI thread. Handlers that do slow work must move it to a worker thread.
class WindowBinder : public QObject {
  Q_OBJECT
 public:
  using Handler = std::function<void(const ControlInput&)>;

  WindowBinder(QWidget* window, ControlWidgets widgets, WindowState& state,
               QObject* parent = nullptr);
  ~WindowBinder() override;

  // Several handlers may listen to one control and event; they run in the order added.
  void On(std::string_view control, ControlEvent event, Handler handler);
  void OnAny(Handler handler);

  // Gives the tree list's items a context menu: entries(item) lists the entries for the item
  // under the pointer (none: no menu); choosing one reports ControlEvent::MenuChosen with the
  // entry's text and the item's value. The menu pops up without blocking; OpenMenu is the one
  // showing, if any.
  using MenuEntries = std::function<std::vector<std::string>(const TreeItem&)>;
  void SetTreeMenu(std::string_view control, MenuEntries entries);
  QMenu* OpenMenu() const { return menu_.data(); }

  QWidget* Widget(std::string_view control) const;
  WindowState& State() const { return state_; }

  // Redraws the marked controls now instead of at the next event-loop pass.
  void RefreshPending();
  // Redraws one control from the state now.
  void Refresh(const std::string& control);

 signals:
  void userInput(const QString& control, floravin::ControlEvent event, int x, int y);

 protected:
  // The wake-up for marked controls (see the constructor).
  void customEvent(QEvent* event) override;

 private:
  // The controls marked since the last redraw, by any thread.
  using MarkedControls = std::set<std::string, std::less<>>;
  using Inbox = GuiThreadInbox<MarkedControls>;

  void Connect(const std::string& name, QWidget* widget, ControlKind kind);
  // A choice in the tree is reported; expanding and collapsing is kept in the state.
  void ConnectTreeList(const std::string& name, QTreeWidget* tree);
  void Report(const ControlInput& input);
  void RefreshWindow(const std::string& name);
  // What of a report list's rows differs from what was last drawn: its row count, and
  // each row that is new or changed, by index.
  struct RowChanges {
    std::size_t count = 0;
    std::vector<std::pair<std::size_t, TableRow>> rows;
  };
  // A report list's state, its rows left out, with the changes of its rows. Only what
  // changed is copied (a countdown changes one short cell of each row, every second).
  ControlState ReadReportList(const std::string& name, QWidget* widget, RowChanges& changes);
  void RefreshReportList(const std::string& name, QWidget* widget, const ControlState& s,
                         RowChanges changes);
  void RefreshTreeList(const std::string& name, QWidget* widget, const ControlState& s);
  void RefreshCombo(const std::string& name, QWidget* widget, const ControlState& s);
  // Draws what the state holds beyond enabled and shown into the control's widget.
  void RefreshContent(const std::string& name, QWidget* widget, ControlKind kind,
                      const ControlState& s, RowChanges rowChanges);
  void RefreshProgressBar(QProgressBar* bar, const ControlState& s);
  void ShowTreeMenu(const std::string& name, const QPoint& position);

  QPointer<QWidget> window_;
  ControlWidgets widgets_;
  WindowState& state_;
  int subscription_ = 0;
  std::shared_ptr<Inbox> inbox_;
  // What was last drawn into the lists, combos and pictures, to redraw only what changed.
  std::map<std::string, ControlState, std::less<>> drawn_;
  std::map<std::string, std::map<ControlEvent, std::vector<Handler>>, std::less<>> handlers_;
  // The control a focus request named while the window was disabled.
  std::string pendingFocus_;
  // Progress bars are drawn at most once per kBarPaintMs (a sweep moves them hundreds of
  // times a second): when each was last drawn, and those whose drawing waits.
  static constexpr qint64 kBarPaintMs = 40;
  QElapsedTimer barClock_;
  std::map<const QProgressBar*, qint64> barPainted_;
  std::set<const QProgressBar*> barRepaintDue_;
  std::vector<Handler> anyHandlers_;
  // Set while the binder itself widens a column (so the width is not taken for the user's).
  bool autoSizing_ = false;
  std::map<std::string, MenuEntries, std::less<>> menus_;
  QPointer<QMenu> menu_;
};

}  // namespace floravin

Q_DECLARE_METATYPE(floravin::ControlEvent)
