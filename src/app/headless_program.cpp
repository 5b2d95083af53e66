#include "app/headless_program.h"

#include <termios.h>
#include <unistd.h>

#include <condition_variable>
#include <filesystem>
#include <istream>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>

#include "app/game_joins.h"
#include "app/headless_dialogs.h"
#include "app/log_printer.h"
#include "app/logind_power.h"
#include "base/program_control.h"
#include "app/program_setup.h"
#include "ui/session_host.h"
#include "base/task_lanes.h"
#include "login/login_controller.h"
#include "login/login_window_layout.h"
#include "login/password_store.h"
#include "log/run_statistics.h"
#include "settings/atomic_file.h"
#include "settings/window_settings.h"
#include "text/text_ops.h"
#include "base/control_layout.h"
#include "garden/status_counters.h"
#include "ui/main_window_startup.h"
#include "ui/task_failure_log.h"

namespace floravin {
namespace {

// How often waits look at the stop flag.
constexpr auto kPoll = std::chrono::milliseconds(50);

// The program as headless mode has it: no tray icon; ending wakes the main thread.
class HeadlessProgram final : public ProgramControl {
 public:
  void RemoveTrayIcon() override {}
  void EndProgram(int exitCode) override {
    std::lock_guard lock(mutex_);
    if (!ended_) {
      ended_ = true;
      exitCode_ = exitCode;
    }
    changed_.notify_all();
  }
  bool Ending() const override {
    std::lock_guard lock(mutex_);
    return ended_;
  }
  int ExitCode() const {
    std::lock_guard lock(mutex_);
    return exitCode_;
  }
  void MarkStartupDone() {
    std::lock_guard lock(mutex_);
    startupDone_ = true;
    changed_.notify_all();
  }
  // Waits until the program ends, the stop flag is set, the deadline passes (when given) or
  // until start-up is done (when asked to); returns whether the program ended.
  bool Wait(const std::atomic<bool>* stop,
            std::optional<std::chrono::steady_clock::time_point> deadline, bool untilStartupDone) {
    std::unique_lock lock(mutex_);
    for (;;) {
      if (ended_) return true;
      if (untilStartupDone && startupDone_) return false;
      if (stop && stop->load()) return false;
      const auto now = std::chrono::steady_clock::now();
      if (deadline && now >= *deadline) return false;
      auto until = now + kPoll;
      if (deadline && *deadline < until) until = *deadline;
      changed_.wait_until(lock, until);
    }
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  bool ended_ = false;
  int exitCode_ = 0;
  bool startupDone_ = false;
};

// Turns the terminal's echo off for as long as it lives.
class NoEcho {
 public:
  explicit NoEcho(bool active) {
    if (active && tcgetattr(STDIN_FILENO, &saved_) == 0) {
      termios quiet = saved_;
      quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
      active_ = tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0;
    }
  }
  ~NoEcho() {
    if (active_) tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_);
  }
  NoEcho(const NoEcho&) = delete;
  NoEcho& operator=(const NoEcho&) = delete;

 private:
  termios saved_{};
  bool active_ = false;
};

std::optional<std::string> AskLine(HeadlessEnvironment& env, std::string_view prompt,
                                   bool secret = false) {
  env.err << prompt << std::flush;
  std::string line;
  {
    NoEcho noEcho(secret && env.inputIsTerminal);
    if (!std::getline(env.in, line)) {
      env.err << '\n';
      return std::nullopt;
    }
  }
  if (secret && env.inputIsTerminal) env.err << '\n';
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
  return line;
}

// The file extension for the kind of picture the bytes hold.
std::string_view PictureExtension(std::string_view bytes) {
  if (bytes.starts_with("BM")) return ".bmp";
  if (bytes.starts_with("\x89PNG")) return ".png";
  if (bytes.starts_with("\xFF\xD8")) return ".jpg";
  if (bytes.starts_with("GIF8")) return ".gif";
  return ".img";
}

// Saves a verification picture in the data folder; its path, or nothing with the reason
// on err.
std::optional<std::filesystem::path> SavePicture(const std::filesystem::path& folder,
                                                 const std::string& picture, std::ostream& err) {
  const auto path = FileInFolder(folder, "验证码" + std::string(PictureExtension(picture)));
  if (!WriteFileAtomically(path, picture)) {
    err << "floravin: 验证码图片无法保存到 " << path.string() << std::endl;
    return std::nullopt;
  }
  return path;
}

// A lapsed login, headless with --relogin: the box on standard error, and a new login with a
// code read from standard input (a terminal; otherwise the box only, and the run ends).
class HeadlessRelogin final : public ReloginFrontEnd {
 public:
  HeadlessRelogin(HeadlessEnvironment& env, UserDialogs& dialogs, LoginController& login,
                  const ProgramControl& program, std::filesystem::path folder,
                  std::string number, std::string password)
      : env_(env),
        dialogs_(dialogs),
        login_(login),
        program_(program),
        folder_(std::move(folder)),
        number_(std::move(number)),
        password_(std::move(password)) {}

  // The log the picture's path is written to (standard output is the log printer's).
  void SetLog(ActivityLog* log) { log_ = log; }

  LapseChoice AskLapse(const std::string& text) override {
    dialogs_.Message(text);
    return env_.inputIsTerminal ? LapseChoice::kSignInAgain : LapseChoice::kExit;
  }

  bool SignInAgain() override {
    // Until a login succeeds; a refused one shows its warning and asks again.
    while (!program_.Ending()) {
      const std::string picture = login_.FetchVerifyPicture();
      if (picture.empty()) {
        env_.err << "floravin: 没有取到验证码图片" << std::endl;
        return false;
      }
      const auto path = SavePicture(folder_, picture, env_.err);
      if (!path) return false;
      const std::string line = "验证码图片: " + path->string();
      if (log_) {
        log_->LogActivity(line);
      } else {
        env_.err << line << std::endl;
      }
      const auto code = AskLine(env_, "验证码: ");
      if (!code || code->empty()) return false;
      if (login_.SignIn(number_, password_, *code)) return true;
    }
    return false;
  }

  // The box on standard error says it all.
  void Notify(const std::string&, const std::string&) override {}

 private:
  HeadlessEnvironment& env_;
  UserDialogs& dialogs_;
  LoginController& login_;
  const ProgramControl& program_;
  const std::filesystem::path folder_;
  const std::string number_;
  const std::string password_;
  ActivityLog* log_ = nullptr;
};

}  // namespace

namespace {

int PrintRunStatistics(const ProgramOptions& options, HeadlessEnvironment& env) {
  const auto folder = ResolveDataFolder(options.home, env.environment);
  if (!folder) {
    env.err << "floravin: 找不到数据文件夹 (请用 --home DIR 给出)" << std::endl;
    return 2;
  }
  const auto path = FileInFolder(*folder, kRunStatisticsFileName);
  if (!std::filesystem::exists(path)) {
    env.err << "floravin: 还没有统计数据: " << path.string() << std::endl;
    return 1;
  }
  std::string error;
  const Clock& clock = env.clock ? *env.clock : SystemClock::Instance();
  const auto stats = RunStatistics::Open(path, clock, RunStatistics::Mode::kRead, &error);
  if (!stats) {
    env.err << "floravin: " << error << std::endl;
    return 1;
  }
  const auto last = stats->LastRun();
  const auto lastRun = last ? stats->Minutes(*last) : std::vector<StatsMinute>{};
  env.out << StatisticsReport(lastRun, stats->Minutes()) << std::flush;
  return 0;
}

}  // namespace

int RunHeadless(const ProgramOptions& options, HeadlessEnvironment& env) {
  if (options.stats) return PrintRunStatistics(options, env);
  std::string error;
  auto setup = SetUpProgram(options, env.startServer, error, env.environment);
  if (!setup) {
    env.err << "floravin: " << error << std::endl;
    return 2;
  }
  for (const std::string& problem : setup->problems) env.err << "floravin: " << problem << '\n';
  for (const std::string& note : setup->notes) env.err << "floravin: " << note << '\n';
  env.err << std::flush;

  const Clock& clock = env.clock ? *env.clock : SystemClock::Instance();
  HeadlessDialogs dialogs(env.err);
  HeadlessProgram program;
  // Headless mode remembers no password: the login boxes are filled from the options. The
  // store only takes in a password an older version left in the settings file.
  MemoryPasswordStore noStore(false);
  PasswordStore& passwords = env.passwords ? *env.passwords : noStore;
  WindowState loginWindow;
  FillInitialState(LoginWindowLayout(), loginWindow);
  LogindPowerControl power;
  // The run's statistics; a file that cannot be opened costs only them.
  std::string statsError;
  const auto stats =
      RunStatistics::Open(FileInFolder(setup->folder, kRunStatisticsFileName), clock,
                          RunStatistics::Mode::kRecord, &statsError);
  if (!stats) env.err << "floravin: " << statsError << " (本次运行不记统计)" << std::endl;
  std::unique_ptr<HeadlessRelogin> relogin;
  std::unique_ptr<SessionHost> host;
  std::unique_ptr<LogPrinter> printer;
  TaskFailureLog failures(env.err);
  // Declared after everything its tasks use, so it finishes them before those go.
  TaskLanes lanes(failures.Handler());
  LoginController::Hooks hooks;
  hooks.beforeLogin = setup->BeforeLogin();
  LoginController login(loginWindow, dialogs, lanes, *setup->settings, passwords,
                        setup->addresses, std::move(hooks));
  // A password left in the clear in the settings file moves into the store, as the login
  // window does it, filed under the remembered number (else the one given); it also serves
  // this run when none is given. The demo account is nothing to remember.
  std::string legacyPassword;
  if (!setup->demo) {
    legacyPassword = login.MoveLegacyPassword(
        ReadSetting(*setup->settings, kLoginNumberKey, options.number.value_or("")));
  }

  // The end of the run: running work is told, queued work is dropped, the settings and the
  // log are written out; leave at once if work still hangs on the network.
  const auto finish = [&](int exitCode) {
    if (host) host->StopTimers();
    // Long work (a sweep) sees the program ending and stops after the request under way.
    program.EndProgram(exitCode);
    lanes.Stop();
    const bool idle = lanes.WaitIdleFor(kEndingGrace);
    // The status bar's totals, which headless mode shows nowhere else.
    if (host) host->log().LogActivity(StatusCountersLine(host->session().window));
    setup->settings->Flush();
    if (printer) printer->Drain();
    if (!idle && env.endProcess) {
      if (!printer) env.out << std::flush;
      env.err << std::flush;
      env.endProcess(exitCode);
    }
    return exitCode;
  };

  std::string number, password, code;
  if (setup->demo) {
    number = setup->demo->number;
    password = setup->demo->password;
    env.err << "floravin: 演示模式, 演示帐号 " << number << std::endl;
  } else {
    if (options.number) {
      number = *options.number;
    } else if (auto typed = AskLine(env, "QQ号码: ")) {
      number = *typed;
    }
    if (number.empty()) {
      env.err << "floravin: 没有QQ号码: 请用 --number N 给出, 或在标准输入中输入" << std::endl;
      return 2;
    }
    if (!IsAccountNumber(number)) {
      env.err << "floravin: QQ号码只能是 1 到 10 位数字: " << number << std::endl;
      return 2;
    }
    if (options.password) {
      password = *options.password;
    } else if (!legacyPassword.empty()) {
      password = legacyPassword;
    } else if (auto typed = AskLine(env, "QQ密码: ", true)) {
      password = *typed;
    } else {
      env.err << "floravin: 没有QQ密码: 请用 --password P 给出, 或在标准输入中输入"
              << std::endl;
      return 2;
    }
  }

  // The picture comes first even when the code is known: the server ties the code to it.
  const std::string picture = login.FetchVerifyPicture();
  if (setup->demo) {
    code = setup->demo->code;
  } else if (options.code) {
    code = *options.code;
  } else {
    if (picture.empty()) {
      env.err << "floravin: 没有取到验证码图片: 登陆服务器 " << setup->addresses.login
              << " 没有回答" << std::endl;
      return 1;
    }
    const auto path = SavePicture(setup->folder, picture, env.err);
    if (!path) return 2;
    env.out << "验证码图片: " << path->string() << std::endl;
    if (auto typed = AskLine(env, "验证码: ")) code = *typed;
  }

  if (!login.SignIn(number, password, code)) return finish(1);
  if (env.watchingStop) env.watchingStop->store(true);
  if (env.stopRequested && env.stopRequested->load()) return finish(0);

  // With --relogin a lapsed login may be renewed; without it the run ends (exit code 1).
  if (options.relogin) {
    relogin = std::make_unique<HeadlessRelogin>(env, dialogs, login, program, setup->folder,
                                                number, password);
  }
  host = std::make_unique<SessionHost>(
      clock, dialogs, program, lanes, *setup->settings, setup->addresses,
      SessionAutomation{ProgramWorkSteps(), &power, nullptr, stats.get(), relogin.get()});
  if (relogin) relogin->SetLog(&host->log());
  failures.Attach(&host->log());
  printer = std::make_unique<LogPrinter>(host->log(), env.out, env.err);
  Session& session = host->session();

  // The main window's creation, without a window; its timers run from here on.
  MainWindowCreated(session, MainWindowFrontEnd{}, ProgramStartupSteps(), host->startTick(),
                    [&program] { program.MarkStartupDone(); });
  host->StartTimers();
  if (program.Wait(env.stopRequested, std::nullopt, true)) return finish(program.ExitCode());
  if (env.stopRequested && env.stopRequested->load()) return finish(0);

  if (!options.idle) ProgramStartWork(*host);
  if (env.started) env.started(*host);

  std::optional<std::chrono::steady_clock::time_point> deadline;
  if (options.runForSeconds) {
    deadline = std::chrono::steady_clock::now() + std::chrono::seconds(*options.runForSeconds);
  }
  const bool ended = program.Wait(env.stopRequested, deadline, false);
  return finish(ended ? program.ExitCode() : 0);
}

}  // namespace floravin
