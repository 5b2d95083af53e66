#include "server/local_game_server.h"

#include <sys/socket.h>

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
#include "text/text_ops.h"

namespace floravin::server {
namespace {

constexpr std::string_view kInternalErrorText = "系统内部错误";
constexpr const char* kGameContentType = "text/plain; charset=GBK";
// Kept-alive connections stay open this long between requests.
constexpr time_t kKeepAliveSeconds = 30;
constexpr std::size_t kKeepAliveRequests = 1000000;
constexpr std::size_t kMaxBodyBytes = 8 * 1024 * 1024;

std::string UrlHostPart(const std::string& host) {
  if (host.empty() || host == "0.0.0.0") return "127.0.0.1";
  if (host == "::") return "[::1]";
  if (host.find(':') != std::string::npos) return "[" + host + "]";
  return host;
}

// Every Cookie header of a request, joined as one.
std::string AllCookies(const RecordedRequest& request) {
  std::string cookies;
  for (const auto& [name, value] : request.headers) {
    if (name.size() != 6 || !StartsWithIgnoreCase(name, "Cookie")) continue;
    if (!cookies.empty()) cookies += "; ";
    cookies += value;
  }
  return cookies;
}

}  // namespace

struct LocalGameServer::Impl {
  explicit Impl(ServerOptions opts)
      : options(std::move(opts)),
        clock(options.clock != nullptr ? *options.clock : SystemClock::Instance()),
        world(clock),
        context{world, clock, options} {
    RegisterAllRoutes(routes);
    worldOpen = world.Open(options.worldPath, &lastError);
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
  RequestRecord requests;
  bool worldOpen = false;

  mutable std::mutex lifecycle;  // guards the fields below and orders Start/Stop
  std::unique_ptr<RecordingHttpServer> http;
  std::thread listener;
  std::atomic<bool> listenerDone{false};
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

  const KnobEffect effect = knobs.TakeFor(request.path);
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
      const auto uin = world.SessionUin(AllCookies(request));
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

  auto http = std::make_unique<RecordingHttpServer>();
  http->set_tcp_nodelay(true);
  // httplib's default also sets SO_REUSEPORT, which lets a second server bind a port that
  // is in use and silently take half its connections. Only allow rebinding over old
  // connections of our own.
  http->set_socket_options([](socket_t sock) {
    int yes = 1;
    ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
  http->set_keep_alive_max_count(kKeepAliveRequests);
  http->set_keep_alive_timeout(kKeepAliveSeconds);
  http->set_payload_max_length(kMaxBodyBytes);
  const auto dispatch = [&s](const httplib::Request& request, httplib::Response& response) {
    s.Dispatch(request, response);
  };
  http->Get(".*", dispatch);
  http->Post(".*", dispatch);
  http->Put(".*", dispatch);
  http->Patch(".*", dispatch);
  http->Delete(".*", dispatch);
  http->Options(".*", dispatch);

  int port = 0;
  const int wanted = s.options.port != 0 ? s.options.port : s.port;
  if (wanted != 0 && http->bind_to_port(s.options.host, wanted)) {
    port = wanted;
  } else if (s.options.port == 0) {
    port = http->bind_to_any_port(s.options.host);
  }
  if (port <= 0) {
    s.lastError = "cannot listen on " + s.options.host + ":" + std::to_string(s.options.port);
    return false;
  }

  s.listenerDone = false;
  RecordingHttpServer* raw = http.get();
  try {
    s.listener = std::thread([raw, &s] {
      raw->listen_after_bind();
      s.listenerDone = true;
    });
  } catch (const std::system_error& e) {
    http->CloseBoundSocket();
    s.lastError = std::string("no thread to serve on: ") + e.what();
    return false;
  }
  while (!raw->is_running() && !s.listenerDone)
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  if (!raw->is_running()) {
    s.listener.join();
    s.lastError = "the server stopped at once";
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
  s.http->stop();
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
