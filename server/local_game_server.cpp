#include "server/local_game_server.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

#include "server/routes/feature_routes.h"
#include "server/http/http_connection.h"
#include "server/routes/routes.h"
#include "text/gbk.h"
#include "text/text_ops.h"

namespace floravin::server {
namespace {

constexpr std::string_view kInternalErrorText = "系统内部错误";
constexpr const char* kGameContentType = "text/plain; charset=GBK";

// Whether a game answer (GBK bytes) tells of success: it holds "操作成功".
bool IsSuccessAnswer(std::string_view gbk) {
  static const std::string success = Utf8ToGbk("操作成功");
  return gbk.find(success) != std::string_view::npos;
}

std::string UrlHostPart(const std::string& host) {
  if (host.empty() || host == "0.0.0.0") return "127.0.0.1";
  if (host == "::") return "[::1]";
  if (host.find(':') != std::string::npos) return "[" + host + "]";
  return host;
}

}  // namespace

struct LocalGameServer::Impl {
  explicit Impl(ServerOptions opts)
      : options(std::move(opts)),
        clock(options.clock != nullptr ? *options.clock : SystemClock::Instance()),
        world(clock),
        context{world, clock, options} {
    RegisterAllRoutes(routes);
    world.SetSessionIdleLimit(options.sessionIdleLimit);
    worldOpen = world.Open(options.worldPath, &lastError);
    if (options.chaos) {
      chaos = std::make_unique<Chaos>(*options.chaos, options.chaosSink,
                                      std::chrono::steady_clock::now());
    }
  }

  void Dispatch(const httplib::Request& httpRequest, httplib::Response& response);
  void Respond(const RecordedRequest& request, httplib::Response& response);
  // Waits for delay; false when the server began to stop meanwhile.
  bool WaitUnlessStopping(std::chrono::milliseconds delay);

  ServerOptions options;
  const Clock& clock;
  World world;
  ServerContext context;
  RouteRegistry routes;
  Knobs knobs;
  std::unique_ptr<Chaos> chaos;  // null unless asked for
  RequestRecord requests;
  bool worldOpen = false;

  mutable std::mutex lifecycle;  // guards the fields below and orders Start/Stop
  std::unique_ptr<RecordingHttpServer> http;
  std::thread listener;
  int port = 0;
  std::string lastError;

  std::mutex stopMutex;
  std::condition_variable stopSignal;
  bool stopping = false;
};

bool LocalGameServer::Impl::WaitUnlessStopping(std::chrono::milliseconds delay) {
  std::unique_lock lock(stopMutex);
  return !stopSignal.wait_for(lock, delay, [&] { return stopping; });
}

void LocalGameServer::Impl::Dispatch(const httplib::Request& httpRequest,
                                     httplib::Response& response) {
  Connection* connection = CurrentConnection();
  const RecordedRequest request = RecordRequest(httpRequest, connection);
  requests.Add(request);

  KnobEffect effect = knobs.TakeFor(request.path);
  if (chaos && effect.delay.count() == 0 && effect.fault == KnobFault::kNone) {
    const std::string cookies = request.Cookies();
    const ChaosDecision decision =
        chaos->Take(request.path, request.path + '\n' + request.body + '\n' + cookies,
                    std::chrono::steady_clock::now());
    if (decision.endLogin) {
      if (const auto uin = world.SessionUin(cookies)) world.EndSessionsOf(*uin);
    }
    effect = decision.effect;
  }
  if (effect.delay.count() > 0 && !WaitUnlessStopping(effect.delay)) {
    if (connection != nullptr) connection->Drop();
    return;
  }
  switch (effect.fault) {
    case KnobFault::kNone:
      break;
    case KnobFault::kDrop:
      if (connection != nullptr) connection->Drop();
      return;
    case KnobFault::kGarbage:
      response.set_content(GarbageAnswerBytes(), "application/octet-stream");
      return;
    case KnobFault::kServerError:
      response.status = 500;
      response.set_content(std::string(ServerErrorPage()), "text/html");
      return;
    case KnobFault::kLapse:
      // Every session of the account ends, as when its login lapses; the request is then
      // answered like any other without a live login.
      if (const auto uin = world.SessionUin(request.Cookies())) world.EndSessionsOf(*uin);
      break;
    case KnobFault::kBusy:
      if (request.path == "/login") {
        response.set_content(std::string(kLoginBusyText), "text/html; charset=utf-8");
      } else {
        response.set_content(Answer::Refusal(kBusyText).Gbk(), kGameContentType);
      }
      return;
  }

  try {
    Respond(request, response);
    if (chaos && request.path.starts_with("/cgi-bin/") && !IsSuccessAnswer(response.body))
      chaos->ReportRefusal(request.path, std::chrono::steady_clock::now());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "floravin-server: %s %s failed: %s\n", request.method.c_str(),
                 request.target.c_str(), e.what());
    response.status = 500;
    response.set_content(Answer::Refusal(kInternalErrorText).Gbk(), kGameContentType);
  }
}

void LocalGameServer::Impl::Respond(const RecordedRequest& request, httplib::Response& response) {
  const std::string method = request.method == "HEAD" ? "GET" : request.method;
  const std::string contentType = ToLowerAscii(request.Header("Content-Type"));
  const bool formBody =
      contentType.empty() || contentType.starts_with("application/x-www-form-urlencoded");
  const FormFields form = formBody ? FormFields::Parse(request.body) : FormFields();

  if (method == "POST") {
    if (const GameHandler* handler = routes.FindGame(request.path)) {
      const auto uin = world.SessionUin(request.Cookies());
      Answer answer;
      if (!uin) {
        answer = Answer::Refusal(kNotSignedInText);
      } else {
        GameCall call{context, request, form, *uin};
        answer = (*handler)(call);
      }
      response.set_content(answer.Gbk(), kGameContentType);
      return;
    }
  }
  if (const WebHandler* handler = routes.FindWeb(method, request.path)) {
    const FormFields query = FormFields::Parse(request.query);
    WebCall call{context, request, query, form};
    WebReply reply;
    (*handler)(call, reply);
    response.status = reply.status;
    for (const auto& [name, value] : reply.headers) response.headers.emplace(name, value);
    response.set_content(reply.body, reply.contentType.c_str());
    return;
  }
  response.status = 404;
  response.set_content("Not Found", "text/plain");
}

LocalGameServer::LocalGameServer(ServerOptions options)
    : impl_(std::make_unique<Impl>(std::move(options))) {}

LocalGameServer::~LocalGameServer() { Stop(); }

bool LocalGameServer::Start() {
  Impl& s = *impl_;
  std::lock_guard lock(s.lifecycle);
  if (s.http) return true;
  if (!s.worldOpen) {
    if (s.lastError.empty()) s.lastError = "the world is not open";
    return false;
  }
  {
    std::lock_guard stopLock(s.stopMutex);
    s.stopping = false;
  }

  auto http = std::make_unique<RecordingHttpServer>(s.options.http);
  const auto dispatch = [&s](const httplib::Request& request, httplib::Response& response) {
    s.Dispatch(request, response);
  };
  http->Get(".*", dispatch);
  http->Post(".*", dispatch);
  http->Put(".*", dispatch);
  http->Patch(".*", dispatch);
  http->Delete(".*", dispatch);
  http->Options(".*", dispatch);

  std::string bindError;
  int port = -1;
  const int wanted = s.options.port != 0 ? s.options.port : s.port;
  if (wanted != 0) port = http->Bind(s.options.host, wanted, bindError);
  if (port <= 0 && s.options.port == 0) port = http->Bind(s.options.host, 0, bindError);
  if (port <= 0) {
    s.lastError = "cannot listen on " + s.options.host + ":" + std::to_string(s.options.port) +
                  (bindError.empty() ? std::string() : ": " + bindError);
    return false;
  }

  RecordingHttpServer* raw = http.get();
  try {
    s.listener = std::thread([raw] { raw->Serve(); });
  } catch (const std::system_error& e) {
    s.lastError = std::string("no thread to serve on: ") + e.what();
    return false;
  }
  s.http = std::move(http);
  s.port = port;
  s.lastError.clear();
  return true;
}

void LocalGameServer::Stop() {
  Impl& s = *impl_;
  std::lock_guard lock(s.lifecycle);
  if (!s.http) return;
  {
    std::lock_guard stopLock(s.stopMutex);
    s.stopping = true;
  }
  s.stopSignal.notify_all();
  s.http->BeginStop();
  s.listener.join();
  s.http.reset();
}

bool LocalGameServer::Running() const {
  std::lock_guard lock(impl_->lifecycle);
  return impl_->http != nullptr;
}

int LocalGameServer::Port() const {
  std::lock_guard lock(impl_->lifecycle);
  return impl_->port;
}

std::string LocalGameServer::BaseUrl() const {
  std::lock_guard lock(impl_->lifecycle);
  return "http://" + UrlHostPart(impl_->options.host) + ":" + std::to_string(impl_->port);
}

std::string LocalGameServer::LastError() const {
  std::lock_guard lock(impl_->lifecycle);
  return impl_->lastError;
}

const ServerOptions& LocalGameServer::options() const { return impl_->options; }
Knobs& LocalGameServer::knobs() { return impl_->knobs; }
RequestRecord& LocalGameServer::requests() { return impl_->requests; }
World& LocalGameServer::world() { return impl_->world; }

}  // namespace floravin::server
