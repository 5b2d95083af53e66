#include "program/headless_program.h"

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

#include "program/game_joins.h"
#include "program/headless_dialogs.h"
#include "program/log_printer.h"
#include "program/logind_power.h"
#include "base/program_control.h"
#include "program/program_setup.h"
#include "handlers/run_host.h"
#include "base/task_lanes.h"
#include "login/login_controller.h"
#include "window/login_window_layout.h"
#include "login/password_store.h"
#include "log/run_statistics.h"
#include "settings/atomic_file.h"
#include "settings/window_settings.h"
#include "text/text_ops.h"
#include "window/control_layout.h"
#include "garden/status_counters.h"
#include "handlers/main_window_startup.h"
#include "handlers/task_failure_log.h"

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

// What the set-up found for the user to see: ignored settings, the server in use.
void ReportSetUp(const ProgramSetup& setup, HeadlessEnvironment& env) {
  for (const std::string& problem : setup.problems) env.err << "floravin: " << problem << '\n';
  for (const std::string& note : setup.notes) env.err << "floravin: " << note << '\n';
  env.err << std::flush;
}

// The run's statistics; a file that cannot be opened costs only them.
std::unique_ptr<RunStatistics> OpenRunStatistics(const ProgramSetup& setup, const Clock& clock,
                                                 HeadlessEnvironment& env) {
  std::string statsError;
  auto stats =
      RunStatistics::Open(FileInFolder(setup.folder, kRunStatisticsFileName), clock,
                          RunStatistics::Mode::kRecord, &statsError);
  if (!stats) env.err << "floravin: " << statsError << " (本次运行不记统计)" << std::endl;
  return stats;
}

// A password left in the clear in the settings file moves into the store, as the login
// window does it, filed under the remembered number (else the one given); it also serves
// this run when none is given (returned, empty when there is none). The demo account is
// nothing to remember.
std::string MoveLegacyPassword(LoginController& login, const ProgramSetup& setup,
                               const ProgramOptions& options) {
  if (setup.demo) return {};
  return login.MoveLegacyPassword(
      ReadSetting(*setup.settings, kLoginNumberKey, options.number.value_or("")));
}

// The end of the run: running work is told, queued work is dropped, the settings and the
// log are written out; leave at once if work still hangs on the network. The run's host and
// log printer are null when it ends before the sign-in.
// (docs/threads.md has the whole order, threads included.)
int FinishRun(int exitCode, RunHost* host, LogPrinter* printer, HeadlessProgram& program,
              TaskLanes& lanes, ProgramSetup& setup, HeadlessEnvironment& env) {
  if (host) host->StopTimers();
  // Long work (a sweep) sees the program ending and stops after the request under way.
  program.EndProgram(exitCode);
  lanes.Stop();
  const bool idle = lanes.WaitIdleFor(kEndingGrace);
  // The status bar's totals, which headless mode shows nowhere else.
  if (host) host->log().LogActivity(StatusCountersLine(host->session()));
  setup.settings->Flush();
  if (printer) printer->Drain();
  if (!idle && env.endProcess) {
    if (!printer) env.out << std::flush;
    env.err << std::flush;
    env.endProcess(exitCode);
  }
  return exitCode;
}

// The account a headless run signs in with.
struct Account {
  std::string number;
  std::string password;
};

// The demo account, or the number and password from the options, else typed on standard
// input. Nothing when there is none or the number is no account number, with the reason on
// err.
std::optional<Account> ReadAccount(const ProgramOptions& options, const ProgramSetup& setup,
                                   const std::string& legacyPassword, HeadlessEnvironment& env) {
  std::string number, password;
  if (setup.demo) {
    number = setup.demo->number;
    password = setup.demo->password;
    env.err << "floravin: 演示模式, 演示帐号 " << number << std::endl;
  } else {
    if (options.number) {
      number = *options.number;
    } else if (auto typed = AskLine(env, "QQ号码: ")) {
      number = *typed;
    }
    if (number.empty()) {
      env.err << "floravin: 没有QQ号码: 请用 --number N 给出, 或在标准输入中输入" << std::endl;
      return std::nullopt;
    }
    if (!IsAccountNumber(number)) {
      env.err << "floravin: QQ号码只能是 1 到 10 位数字: " << number << std::endl;
      return std::nullopt;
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
      return std::nullopt;
    }
  }
  return Account{number, password};
}

// The verification code for the picture: the demo account's, the one from the options, or
// typed on standard input once the picture is saved in the data folder. When there is no
// picture to save, nothing, with the run's exit code in failure and the reason on err.
std::optional<std::string> ReadVerifyCode(const ProgramOptions& options,
                                          const ProgramSetup& setup, const std::string& picture,
                                          HeadlessEnvironment& env, int& failure) {
  std::string code;
  if (setup.demo) {
    code = setup.demo->code;
  } else if (options.code) {
    code = *options.code;
  } else {
    if (picture.empty()) {
      env.err << "floravin: 没有取到验证码图片: 登陆服务器 " << setup.addresses.login
              << " 没有回答" << std::endl;
      failure = 1;
      return std::nullopt;
    }
    const auto path = SavePicture(setup.folder, picture, env.err);
    if (!path) {
      failure = 2;
      return std::nullopt;
    }
    env.out << "验证码图片: " << path->string() << std::endl;
    if (auto typed = AskLine(env, "验证码: ")) code = *typed;
  }
  return code;
}

// When a run given --run-for ends; none without.
std::optional<std::chrono::steady_clock::time_point> RunDeadline(const ProgramOptions& options) {
  std::optional<std::chrono::steady_clock::time_point> deadline;
  if (options.runForSeconds) {
    deadline = std::chrono::steady_clock::now() + std::chrono::seconds(*options.runForSeconds);
  }
  return deadline;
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
  ReportSetUp(*setup, env);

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
  const auto stats = OpenRunStatistics(*setup, clock, env);
  std::unique_ptr<HeadlessRelogin> relogin;
  std::unique_ptr<RunHost> host;
  std::unique_ptr<LogPrinter> printer;
  TaskFailureLog failures(env.err);
  // Declared after everything its tasks use, so it finishes them before those go.
  TaskLanes lanes(failures.Handler());
  LoginController::Hooks hooks;
  hooks.beforeLogin = setup->BeforeLogin();
  LoginController login(loginWindow, dialogs, lanes, *setup->settings, passwords,
                        setup->addresses, std::move(hooks));
  const std::string legacyPassword = MoveLegacyPassword(login, *setup, options);

  const auto finish = [&](int exitCode) {
    return FinishRun(exitCode, host.get(), printer.get(), program, lanes, *setup, env);
  };

  const std::optional<Account> account = ReadAccount(options, *setup, legacyPassword, env);
  if (!account) return 2;
  // The picture comes first even when the code is known: the server ties the code to it.
  const std::string picture = login.FetchVerifyPicture();
  int failure = 0;
  const std::optional<std::string> code = ReadVerifyCode(options, *setup, picture, env, failure);
  if (!code) return failure;

  if (!login.SignIn(account->number, account->password, *code)) return finish(1);
  if (env.watchingStop) env.watchingStop->store(true);
  if (env.stopRequested && env.stopRequested->load()) return finish(0);

  // With --relogin a lapsed login may be renewed; without it the run ends (exit code 1).
  if (options.relogin) {
    relogin = std::make_unique<HeadlessRelogin>(env, dialogs, login, program, setup->folder,
                                                account->number, account->password);
  }
  host = std::make_unique<RunHost>(
      clock, dialogs, program, lanes, *setup->settings, setup->addresses,
      SessionAutomation{ProgramWorkSteps(), &power, nullptr, stats.get(), relogin.get()});
  if (relogin) relogin->SetLog(&host->log());
  failures.Attach(&host->log());
  printer = std::make_unique<LogPrinter>(host->log(), env.out, env.err);
  RunContext& session = host->session();

  // The main window's creation, without a window; its timers run from here on.
  MainWindowCreated(session, MainWindowFrontEnd{}, ProgramStartupSteps(), host->startTick(),
                    [&program] { program.MarkStartupDone(); });
  host->StartTimers();
  if (program.Wait(env.stopRequested, std::nullopt, true)) return finish(program.ExitCode());
  if (env.stopRequested && env.stopRequested->load()) return finish(0);

  if (!options.idle) ProgramStartWork(*host);
  if (env.started) env.started(*host);

  const bool ended = program.Wait(env.stopRequested, RunDeadline(options), false);
  return finish(ended ? program.ExitCode() : 0);
}

}  // namespace floravin
