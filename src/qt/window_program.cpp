#include "qt/window_program.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPointer>
#include <QSocketNotifier>
#include <QThread>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>

#include "program/banners.h"
#include "program/desktop_notification.h"
#include "program/game_joins.h"
#include "program/logind_power.h"
#include "base/program_control.h"
#include "program/program_setup.h"
#include "qt/qt_look.h"
#include "handlers/run_host.h"
#include "base/task_lanes.h"
#include "login/login_controller.h"
#include "qt/login_window.h"
#include "window/login_window_layout.h"
#include "qt/login_window_wiring.h"
#include "login/password_store.h"
#include "window/control_layout.h"
#include "qt/garden_viewer.h"
#include "qt/gui_thread_tasks.h"
#include "qt/main_window.h"
#include "window/main_window_layout.h"
#include "handlers/main_window_startup.h"
#include "handlers/task_failure_log.h"
#include "qt/program_font.h"
#include "qt/ripple_banner.h"
#include "qt/qt_shell_opener.h"
#include "qt/qt_user_dialogs.h"
#include "qt/statistics_window.h"
#include "log/run_statistics.h"
#include "program/data_folder.h"

namespace floravin {
namespace {

// The program as the windows have it. Ending hides every window at once and leaves the
// event loop; RunWithWindows then drops the queued tasks, lets the running ones finish or
// ends the process.
class WindowedProgramControl final : public QObject, public ProgramControl {
 public:
  // Runs fn on the GUI thread: at once there, queued from anywhere else.
  void OnGuiThread(std::function<void()> fn) { guiTasks_.Run(std::move(fn)); }
  void SetMainWindow(MainWindow* window) { mainWindow_ = window; }

  void RemoveTrayIcon() override {
    OnGuiThread([this] {
      if (mainWindow_) mainWindow_->RemoveTrayIcon();
    });
  }
  void EndProgram(int exitCode) override {
    if (ending_.exchange(true)) return;
    OnGuiThread([this, exitCode] {
      if (mainWindow_) mainWindow_->RemoveTrayIcon();
      for (QWidget* window : QApplication::topLevelWidgets()) window->hide();
      QCoreApplication::exit(exitCode);
    });
  }
  bool Ending() const override { return ending_.load(); }

 private:
  QPointer<MainWindow> mainWindow_;
  GuiThreadTasks guiTasks_{this};
  std::atomic<bool> ending_{false};
};

// Tells when the login window is closed (before the first login that ends the program;
// during a new login after a lapse it gives that login up).
class LoginCloseWatch final : public QObject {
 public:
  explicit LoginCloseWatch(std::function<void()> closed) : closed_(std::move(closed)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Close) closed_();
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void()> closed_;
};

// What the command line (or the demo) puts into the login boxes.
struct LoginPrefill {
  std::optional<std::string> number, password, code;
  bool demo = false;

  static LoginPrefill From(const ProgramOptions& options, const ProgramSetup& setup) {
    if (setup.demo) return {setup.demo->number, setup.demo->password, setup.demo->code, true};
    return {options.number, options.password, options.code, false};
  }
  bool Any() const { return number || password || code; }
  void FillIn(WindowState& login) const {
    if (number) login.SetText(kLoginNumber, *number);
    if (password) login.SetText(kLoginPassword, *password);
    if (code) login.SetText(kLoginCode, *code);
    // The demo account is nothing to remember.
    if (demo) {
      login.SetChecked(kRememberNumber, false);
      login.SetChecked(kRememberPassword, false);
    }
  }
};

// The program with its windows. When the login lapses during the run it asks with its box,
// shows the login window again over the main window and tells the desktop (ReloginFrontEnd).
class WindowedProgram final : public ReloginFrontEnd {
 public:
  WindowedProgram(ProgramSetup& setup, QIcon icon, ShellOpener* shell, LoginPrefill prefill)
      : setup_(setup),
        icon_(std::move(icon)),
        shell_(shell ? *shell : ownShell_),
        prefill_(std::move(prefill)),
        passwords_(setup.demo ? std::make_unique<MemoryPasswordStore>(true)
                              : MakeDesktopPasswordStore()),
        loginWatch_([this] {
          if (FinishSignInAgain(false)) return;
          if (!signedIn_.load()) program_.EndProgram(0);
        }) {
    FillInitialState(LoginWindowLayout(), loginState_);
  }

  ~WindowedProgram() {
    // The timers first (their ticks post tasks and write the window's state), then the
    // windows (their binders call into the controller and the session), then the
    // tasks (joined; the login window's start-up may run on one that is not the
    // controller's own), and only then the controller and what the tasks used.
    // (docs/threads.md has the whole order, threads included.)
    if (host_) host_->StopTimers();
    mainWindow_.reset();
    loginWindow_.reset();
    tasks_.WaitIdle();
    login_.reset();
  }

  void Start() {
    LoginController::Hooks hooks;
    hooks.prepareBanner = [this] {
      PrepareLoginBanner(setup_.folder, loginState_);
      program_.OnGuiThread([this] {
        if (loginWindow_) loginWindow_->Banner().Prepare(LoginBannerFile(setup_.folder));
      });
    };
    hooks.beforeLogin = setup_.BeforeLogin();
    hooks.signedIn = [this] {
      if (FinishSignInAgain(true)) {
        program_.OnGuiThread([this] {
          if (loginWindow_) loginWindow_->hide();
          if (mainWindow_) dialogs_.SetParentWindow(mainWindow_.get());
          if (viewer_) viewer_->SignedInAgain();  // an open viewer still has the old login
        });
        return;
      }
      program_.OnGuiThread([this] { OpenMainWindow(); });
    };
    login_ = std::make_unique<LoginController>(loginState_, dialogs_, tasks_, *setup_.settings,
                                               *passwords_, setup_.addresses, std::move(hooks));

    loginWindow_ = std::make_unique<LoginWindow>(loginState_);
    loginWindow_->setWindowIcon(icon_);
    loginWindow_->installEventFilter(&loginWatch_);
    WireLoginWindow(*loginWindow_, *login_);
    dialogs_.SetParentWindow(loginWindow_.get());
    loginWindow_->show();

    if (prefill_.Any()) {
      // The start-up sequence, then what was given in the boxes (after the picture, which
      // empties the code box).
      loginState_.SetEnabled(WindowState::kWindow, false);
      tasks_.Post(Lane::Interactive, [this] {
        login_->RunStartup();
        prefill_.FillIn(loginState_);
      });
    } else {
      login_->Start();
    }
  }

  // Stops the timers and drops the queued tasks; whether the running ones finished within
  // limit.
  bool WaitForTasks(std::chrono::milliseconds limit) {
    if (host_) host_->StopTimers();
    tasks_.Stop();
    return tasks_.WaitIdleFor(limit);
  }
  // Ends the program as the user would: windows hidden, the event loop left.
  void End(int exitCode) { program_.EndProgram(exitCode); }

  // --- ReloginFrontEnd: called on a task's thread.
  LapseChoice AskLapse(const std::string& text) override { return dialogs_.AskLapse(text); }

  bool SignInAgain() override {
    {
      std::lock_guard lock(reloginMutex_);
      reloginPending_ = true;
      reloginResult_.reset();
    }
    program_.OnGuiThread([this] { ShowLoginAgain(); });
    std::unique_lock lock(reloginMutex_);
    // An ending program (the user quit from the tray, a stop request) gives the login up.
    while (!reloginResult_ && !program_.Ending()) {
      reloginDone_.wait_for(lock, std::chrono::milliseconds(100));
    }
    reloginPending_ = false;
    return reloginResult_.value_or(false);
  }

  void Notify(const std::string& title, const std::string& text) override {
    program_.OnGuiThread([this, title, text] {
      if (mainWindow_ && mainWindow_->ShowTrayMessage(title, text)) return;
      // No tray: the desktop's notification service, off the GUI thread.
      tasks_.Post(Lane::Interactive, [this, title, text] {
        const std::string problem = NotifyDesktop(title, text);
        if (!problem.empty() && host_) host_->log().LogActivity("桌面通知失败: " + problem);
      });
    });
  }

 private:
  // GUI thread: the login window over the main window, for the same account, with a fresh
  // picture.
  void ShowLoginAgain() {
    if (!loginWindow_ || !login_ || program_.Ending()) return;
    std::string number = loginState_.Text(kLoginNumber);
    if (host_) {
      if (const auto known = host_->records().profile.Get().number) {
        number = std::to_string(*known);
      }
    }
    login_->StartSignInAgain(number);
    // Its warnings (a wrong code) belong above it.
    dialogs_.SetParentWindow(loginWindow_.get());
    loginWindow_->show();
    loginWindow_->raise();
    loginWindow_->activateWindow();
  }

  // Ends a pending new login with ok; false when none was pending.
  bool FinishSignInAgain(bool ok) {
    std::lock_guard lock(reloginMutex_);
    if (!reloginPending_ || reloginResult_) return false;
    reloginResult_ = ok;
    reloginDone_.notify_all();
    return true;
  }

  void OpenMainWindow() {
    if (signedIn_.exchange(true) || program_.Ending()) return;
    const auto statsFile = FileInFolder(setup_.folder, kRunStatisticsFileName);
    std::string statsError;
    stats_ = RunStatistics::Open(statsFile, SystemClock::Instance(),
                                 RunStatistics::Mode::kRecord, &statsError);
    host_ = std::make_unique<RunHost>(
        SystemClock::Instance(), dialogs_, program_, tasks_, *setup_.settings, setup_.addresses,
        SessionAutomation{ProgramWorkSteps(), &power_, nullptr, stats_.get(), this});
    if (!stats_) host_->log().LogActivity(statsError + " (本次运行不记统计)");
    failures_.Attach(&host_->log());
    mainWindow_ = std::make_unique<MainWindow>(host_->window(), host_->log(), dialogs_, shell_);
    mainWindow_->SetProgramIcon(icon_);
    mainWindow_->SetStatisticsFile(statsFile, SystemClock::Instance());
    mainWindow_->SetEndProgram([this] { program_.EndProgram(0); });
    mainWindow_->KeepLayoutIn(*setup_.settings);
    mainWindow_->Binder().OnAny([this](const ControlInput& input) { host_->Dispatch(input); });
    program_.SetMainWindow(mainWindow_.get());
    dialogs_.SetParentWindow(mainWindow_.get());
    viewer_ = std::make_unique<GardenViewer>(setup_.addresses, setup_.folder, host_->log());
    viewer_->AttachTo(mainWindow_->Binder());

    MainWindowFrontEnd frontEnd;
    frontEnd.show = [this] { mainWindow_->show(); };
    frontEnd.showTrayIcon = [this] { mainWindow_->ShowTrayIcon(); };
    frontEnd.prepareBanner = [this] {
      ShowMainBanner(setup_.folder, host_->window());
      mainWindow_->Banner().Prepare(MainBannerFile(setup_.folder));
    };
    MainWindowCreated(host_->session(), frontEnd, ProgramStartupSteps(), host_->startTick());
    // The window's timers tick in the core; the window only shows what they change.
    host_->StartTimers();
    // The login window stays hidden for the rest of the run.
    loginWindow_->hide();
  }

  ProgramSetup& setup_;
  QIcon icon_;
  QtUserDialogs dialogs_;
  QtShellOpener ownShell_;
  ShellOpener& shell_;
  LoginPrefill prefill_;
  WindowedProgramControl program_;
  std::unique_ptr<PasswordStore> passwords_;
  WindowState loginState_;
  std::atomic<bool> signedIn_{false};
  // A new login after a lapse: asked for (pending) until the login or its window ends it.
  std::mutex reloginMutex_;
  std::condition_variable reloginDone_;
  bool reloginPending_ = false;
  std::optional<bool> reloginResult_;
  LoginCloseWatch loginWatch_;
  LogindPowerControl power_;
  // The run's statistics; outlives the session and its tasks.
  std::unique_ptr<RunStatistics> stats_;
  std::unique_ptr<RunHost> host_;
  TaskFailureLog failures_{std::cerr};
  // Declared after everything its tasks use, so it is joined before those go.
  TaskLanes tasks_{failures_.Handler()};
  std::unique_ptr<LoginController> login_;
  std::unique_ptr<LoginWindow> loginWindow_;
  std::unique_ptr<MainWindow> mainWindow_;
  std::unique_ptr<GardenViewer> viewer_;
};

// Ends the event loop when a stop is requested (SIGINT, SIGTERM): readable stopRequests.
std::unique_ptr<QSocketNotifier> QuitOnStopRequest(int stopRequests) {
  if (stopRequests < 0) return nullptr;
  auto watch = std::make_unique<QSocketNotifier>(stopRequests, QSocketNotifier::Read);
  QObject::connect(watch.get(), &QSocketNotifier::activated, watch.get(), [watch = watch.get()] {
    watch->setEnabled(false);
    QApplication::quit();
  });
  return watch;
}

// floravin --stats: the statistics window of the data folder, alone, until it is closed or
// the process is asked to stop.
int ShowStatisticsOnly(const ProgramOptions& options, int stopRequests) {
  const auto folder = ResolveDataFolder(options.home);
  if (!folder) {
    std::cerr << "floravin: 找不到数据文件夹 (请用 --home DIR 给出)" << std::endl;
    return 2;
  }
  // The program's skin, as its other windows have it.
  if (const std::string problem = ApplySkin(*folder); !problem.empty())
    std::cerr << "floravin: " << problem << std::endl;
  StatisticsWindow window(FileInFolder(*folder, kRunStatisticsFileName),
                          SystemClock::Instance());
  window.show();
  const auto stopWatch = QuitOnStopRequest(stopRequests);
  return QApplication::exec();
}

}  // namespace

int RunWithWindows(const ProgramOptions& options, const WindowedEnvironment& environment) {
  ApplyProgramFont();
  const QIcon icon = ProgramIcon();
  QApplication::setWindowIcon(icon);

  if (options.stats) return ShowStatisticsOnly(options, environment.stopRequests);

  std::string error;
  auto setup = SetUpProgram(options, environment.startServer, error);
  if (!setup) {
    std::cerr << "floravin: " << error << std::endl;
    QtUserDialogs().Message(error, "Floravin", BoxIcon::Warning);
    return 2;
  }
  for (const std::string& problem : setup->problems) std::cerr << "floravin: " << problem << '\n';
  for (const std::string& note : setup->notes) std::cerr << "floravin: " << note << '\n';
  // The skin before the first window, so every window is drawn with it.
  if (const std::string problem = ApplySkin(setup->folder); !problem.empty()) {
    std::cerr << "floravin: " << problem << '\n';
  }
  std::cerr << std::flush;
  // Standard error is out of sight on a desktop.
  if (!setup->problems.empty()) {
    std::string text;
    for (const std::string& problem : setup->problems) text += (text.empty() ? "" : "\n") + problem;
    QtUserDialogs().Message(text, "Floravin", BoxIcon::Warning);
  }

  int exitCode = 0;
  {
    WindowedProgram program(*setup, icon, environment.shell, LoginPrefill::From(options, *setup));
    std::unique_ptr<QSocketNotifier> stopWatch;
    if (environment.stopRequests >= 0) {
      stopWatch = std::make_unique<QSocketNotifier>(environment.stopRequests,
                                                    QSocketNotifier::Read);
      QObject::connect(stopWatch.get(), &QSocketNotifier::activated, [&program, &stopWatch] {
        stopWatch->setEnabled(false);
        program.End(0);
      });
    }
    program.Start();
    exitCode = QApplication::exec();
    stopWatch.reset();
    // The windows are gone; work still waiting on the network would hold up the end.
    const bool idle = program.WaitForTasks(kEndingGrace);
    setup->settings->Flush();
    if (!idle && environment.endProcess) environment.endProcess(exitCode);
  }
  return exitCode;
}

}  // namespace floravin
