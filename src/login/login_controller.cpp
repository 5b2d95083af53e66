#include "login/login_controller.h"

#include <memory>
#include <utility>

#include "base/checked_numbers.h"
#include "window/login_window_layout.h"
#include "net/http_client.h"
#include "settings/window_settings.h"
#include "text/utf8.h"

namespace floravin {
namespace {

constexpr std::string_view kIdleCaption = "用 户 登 陆";
constexpr std::string_view kBusyCaption = "正 在 登 陆";
// A code of this many characters starts the login by itself.
constexpr std::size_t kCodeLength = 4;

constexpr std::string_view kNoStoreNotice =
    "提示: 本机没有可用的密码保管服务(密钥环), 您的密码只在本次运行中使用, 不会被保存。";
constexpr std::string_view kNotSavedNotice = "提示: 密码保管服务未能保存您的密码。";
// A password an older version left in the settings file, with no store to move it into.
constexpr std::string_view kStillInTheClearNotice =
    "提示: 本机没有可用的密码保管服务(密钥环), 您的密码仍以明文保存在配置文件中。";

std::size_t CharacterCount(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t pos = 0; pos < text.size(); ++count) DecodeUtf8(text, pos);
  return count;
}

}  // namespace

LoginController::LoginController(WindowState& window, UserDialogs& dialogs, TaskLanes& lanes,
                                 SettingsFile& settings, PasswordStore& passwords,
                                 ServiceAddresses addresses, Hooks hooks)
    : window_(window),
      dialogs_(dialogs),
      lanes_(lanes),
      settings_(settings),
      passwords_(passwords),
      addresses_(std::move(addresses)),
      hooks_(std::move(hooks)) {}

LoginController::~LoginController() { WaitIdle(); }

void LoginController::Post(std::function<void()> work) {
  {
    std::lock_guard lock(mutex_);
    ++running_;
  }
  // Counted off when the task is gone: finished, failed, or dropped by stopped lanes.
  class Done {
   public:
    explicit Done(LoginController& controller) : controller_(controller) {}
    ~Done() { controller_.TaskDone(); }
    Done(const Done&) = delete;
    Done& operator=(const Done&) = delete;

   private:
    LoginController& controller_;
  };
  lanes_.Post(Lane::Interactive,
              [work = std::move(work), done = std::make_shared<Done>(*this)] { work(); });
}

void LoginController::TaskDone() {
  std::lock_guard lock(mutex_);
  if (--running_ == 0) idle_.notify_all();
}

void LoginController::WaitIdle() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return running_ == 0; });
}

void LoginController::Start() {
  // No typing until the remembered values are in.
  window_.SetEnabled(WindowState::kWindow, false);
  Post([this] { RunStartup(); });
}

void LoginController::HandleInput(const ControlInput& input) {
  if (input.control == kLoginCode && input.event == ControlEvent::TextChanged) {
    if (CharacterCount(window_.Text(kLoginCode)) >= kCodeLength) PressLogin();
  } else if (input.control == kLoginButton && input.event == ControlEvent::Clicked) {
    PressLogin();
  } else if (input.control == kLoginCodePicture && input.event == ControlEvent::DoubleClicked) {
    Post([this] { FetchVerifyPicture(); });
  } else if (input.control == kRememberNumber && input.event == ControlEvent::Clicked) {
    ForgetNumber();
  } else if (input.control == kRememberPassword && input.event == ControlEvent::Clicked) {
    const bool ticked = window_.Checked(kRememberPassword);
    Post([this, ticked] {
      ForgetPassword();
      if (ticked && !passwords_.Available()) TellNoStoreOnce();
    });
  }
}

void LoginController::PressLogin() {
  {
    std::lock_guard lock(mutex_);
    if (loggingIn_) return;
    loggingIn_ = true;
  }
  // Disabled before the task starts, so that no second press or keystroke gets in.
  window_.SetEnabled(WindowState::kWindow, false);
  window_.SetText(kLoginButton, std::string(kBusyCaption));
  Post([this] { LoginSequence(); });
}

void LoginController::StartSignInAgain(const std::string& number) {
  window_.SetEnabled(WindowState::kWindow, false);
  Post([this, number] {
    PrepareSignInAgain(number);
    window_.SetEnabled(WindowState::kWindow, true);
  });
}

void LoginController::PrepareSignInAgain(const std::string& number) {
  window_.SetText(kLoginNumber, number);
  // The main window goes on with this account's game: no other may sign in under it.
  window_.SetEnabled(kLoginNumber, false);
  if (passwords_.Available()) {
    const auto kept = passwords_.Load();
    if (kept && kept->number == number) window_.SetText(kLoginPassword, kept->password);
  }
  FetchVerifyPicture();
}

bool LoginController::LoggingIn() const {
  std::lock_guard lock(mutex_);
  return loggingIn_;
}

bool LoginController::LoginSequence() {
  window_.SetEnabled(WindowState::kWindow, false);
  window_.SetText(kLoginButton, std::string(kBusyCaption));
  // However the sequence ends, the window is back for the next try.
  class Restore {
   public:
    explicit Restore(LoginController& controller) : c_(controller) {}
    ~Restore() {
      c_.window_.SetText(kLoginButton, std::string(kIdleCaption));
      c_.window_.SetEnabled(WindowState::kWindow, true);
      std::lock_guard lock(c_.mutex_);
      c_.loggingIn_ = false;
    }
    Restore(const Restore&) = delete;
    Restore& operator=(const Restore&) = delete;

   private:
    LoginController& c_;
  } restore(*this);
  const bool success = Request(window_.Text(kLoginNumber), window_.Text(kLoginPassword),
                               window_.Text(kLoginCode)) == LoginResult::kSignedIn;
  if (success) {
    if (hooks_.signedIn) hooks_.signedIn();
    Remember();
  }
  return success;
}

bool LoginController::SignIn(const std::string& number, const std::string& password,
                             const std::string& code) {
  window_.SetText(kLoginNumber, number);
  window_.SetText(kLoginPassword, password);
  window_.SetText(kLoginCode, code);
  return Request(number, password, code) == LoginResult::kSignedIn;
}

LoginResult LoginController::Request(const std::string& number, const std::string& password,
                                     const std::string& code) {
  const LoginRequestContext context{window_, dialogs_, addresses_.login,
                                    [this] { FetchVerifyPicture(); }};
  // Only for a login that will be sent.
  if (hooks_.beforeLogin && !code.empty() && !password.empty() && CheckedAccountNumber(number)) {
    hooks_.beforeLogin(number, password);
  }
  return LoginRequest(context, number, password, code);
}

std::string LoginController::FetchVerifyPicture() {
  window_.SetText(kLoginCode, "");
  std::string picture = HttpRequest(addresses_.login + std::string(kVerifyPicturePath));
  window_.SetPicture(kLoginCodePicture, picture);
  window_.RequestFocus(kLoginCode);
  return picture;
}

void LoginController::RunStartup() {
  window_.SetEnabled(WindowState::kWindow, false);
  if (hooks_.publishedRelease) {
    const std::string published = hooks_.publishedRelease();
    if (!published.empty()) {
      dialogs_.Message("提示: 软件已发布新版本 " + published + ", 请下载最新版本后再使用!", "提示");
      // The front end ends the program; without it the window stays usable.
      if (hooks_.outdated) {
        hooks_.outdated(published);
        return;
      }
    }
  }
  RestoreRemembered();
  window_.SetEnabled(WindowState::kWindow, true);
  if (hooks_.prepareBanner) hooks_.prepareBanner();
  FetchVerifyPicture();
}

void LoginController::RestoreRemembered() {
  const std::string number = ReadSetting(settings_, kLoginNumberKey, window_.Text(kLoginNumber));
  window_.SetText(kLoginNumber, number);

  std::string password = window_.Text(kLoginPassword);
  if (std::string plain = MoveLegacyPassword(number); !plain.empty()) {
    // Without a store it serves this run only.
    password = std::move(plain);
  } else if (passwords_.Available()) {
    const auto kept = passwords_.Load();
    // A password kept for another account than the remembered one is not offered.
    if (kept && (number.empty() || kept->number == number)) password = kept->password;
  }
  window_.SetText(kLoginPassword, password);

  window_.SetChecked(kRememberNumber, !number.empty());
  window_.SetChecked(kRememberPassword, !password.empty());
}

std::string LoginController::MoveLegacyPassword(const std::string& number) {
  std::string plain = ReadSetting(settings_, kLoginPasswordKey);
  if (plain.empty()) return plain;
  // The file keeps it until the store does: blanked any earlier, it would be lost.
  if (!passwords_.Available()) {
    TellNoStoreOnce(kStillInTheClearNotice);
    return plain;
  }
  if (!passwords_.Save(number, plain)) {
    dialogs_.Message(std::string(kNotSavedNotice), "提示");
    return plain;
  }
  WriteSetting(settings_, kLoginPasswordKey, "");
  // The password in the clear leaves the disk now, not whenever the writer gets to it.
  settings_.Flush();
  return plain;
}

void LoginController::Remember() {
  const std::string number = window_.Text(kLoginNumber);
  if (window_.Checked(kRememberNumber)) WriteSetting(settings_, kLoginNumberKey, number);
  if (window_.Checked(kRememberPassword)) {
    if (!passwords_.Available()) {
      TellNoStoreOnce();
    } else if (!passwords_.Save(number, window_.Text(kLoginPassword))) {
      dialogs_.Message(std::string(kNotSavedNotice), "提示");
    }
  }
}

void LoginController::ForgetNumber() { WriteSetting(settings_, kLoginNumberKey, ""); }

void LoginController::ForgetPassword() {
  passwords_.Clear();
  // A plain password of an older version goes too, should one have come back.
  if (!ReadSetting(settings_, kLoginPasswordKey).empty()) {
    WriteSetting(settings_, kLoginPasswordKey, "");
  }
}

void LoginController::TellNoStoreOnce(std::string_view notice) {
  {
    std::lock_guard lock(mutex_);
    if (toldNoStore_) return;
    toldNoStore_ = true;
  }
  dialogs_.Message(std::string(notice.empty() ? kNoStoreNotice : notice), "提示");
}

}  // namespace floravin
