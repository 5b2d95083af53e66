/*
 * Turns each HTTP request into an answer and owns what takes part in that: the world, the routes,
 * the knobs, the chaos, the request record and the engine with its listening thread. A request
 * passes from the engine to Dispatch, which records it and settles on a delay and a fault, then to
 * Finish, which plays the fault or lets Respond run the route. Start and Stop are ordered by the
 * lifecycle mutex, which request handling does not take. The world is opened on construction, so
 * accounts can be made in it before Start.
 */
#include "server/local_game_server.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

#include "server/routes/feature_routes.h"
#include "server/http/http_engine.h"
#include "server/routes/routes.h"
#include "text/gbk.h"
#include "text/text_ops.h"

namespace floravin::server {
namespace {

constexpr std::string_view kInternalErrorText = "系统内部错误";
constexpr const char* kGameContentType = "text/plain; charset=GBK";

// Whether a game answer (GBK bytes) tells of success: it holds "操作成功".
bool IsSuccessAnswer(std::string_view gbk) {
  // Converted once, on first use; the search has to compare GBK with GBK, since the answer is no
  // longer UTF-8 here.
  static const std::string success = Utf8ToGbk("操作成功");
  return gbk.find(success) != std::string_view::npos;
}

std::string UrlHostPart(const std::string& host) {
  // A wildcard address is good for listening but not for a client to connect to, so the loopback
  // address stands in for it. An IPv6 address gets brackets to keep its colons apart from the
  // port's: "::1" becomes "[::1]".
  if (host.empty() || host == "0.0.0.0") return "127.0.0.1";
  if (host == "::") return "[::1]";
  if (host.find(':') != std::string::npos) return "[" + host + "]";
  return host;
}

}  // namespace

struct LocalGameServer::Impl {
  // The members are built in the order declared: clock refers to the options or to the system
  // clock, world uses clock, and context refers to all three. Moving a declaration below one that
  // uses it would hand out a reference to something not built yet.
  explicit Impl(ServerOptions opts)
      : options(std::move(opts)),
        clock(options.clock != nullptr ? *options.clock : SystemClock::Instance()),
        world(clock),
        context{world, clock, options} {
    RegisterAllRoutes(routes);
    world.SetLoginIdleLimit(options.loginIdleLimit);
    // A failure is only noted here; Start reports it through lastError and refuses to run.
    worldOpen = world.Open(options.worldPath, &lastError);
    if (options.chaos) {
      chaos = std::make_unique<Chaos>(*options.chaos, options.chaosSink,
                                      std::chrono::steady_clock::now());
    }
  }

  // Records the request and decides what the knobs and the chaos do to it.
  HttpAnswer Dispatch(const RecordedRequest& request);
  // The answer after any delay: the fault's, or the route's.
  HttpAnswer Finish(const RecordedRequest& request, KnobFault fault);
  // Finds and runs the route. Finish catches what a handler throws, so this needs no error
  // handling of its own.
  HttpAnswer Respond(const RecordedRequest& request);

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
  std::unique_ptr<HttpEngine> http;
  std::thread listener;
  int port = 0;
  std::string lastError;
};

HttpAnswer LocalGameServer::Impl::Dispatch(const RecordedRequest& request) {
  // Recorded before any fault is chosen, so a test also sees requests whose answer is dropped or
  // garbled.
  requests.Add(request);

  KnobEffect effect = knobs.TakeFor(request.path);
  // A knob goes first: chaos is asked only when no knob delays or spoils this request, so the two
  // never add up.
  if (chaos && effect.delay.count() == 0 && effect.fault == KnobFault::kNone) {
    const std::string cookies = request.Cookies();
    const ChaosDecision decision =
        chaos->Take(request.path, request.path + '\n' + request.body + '\n' + cookies,
                    std::chrono::steady_clock::now());
    if (decision.endLogin) {
      if (const auto uin = world.SignedInUin(cookies)) world.EndLoginsOf(*uin);
    }
    effect = decision.effect;
  }
  if (effect.delay.count() > 0) {
    // The wait holds no thread; a server that stops meanwhile drops the answer.
    return HttpAnswer::After(effect.delay, [this, request, fault = effect.fault] {
      return Finish(request, fault);
    });
  }
  return Finish(request, effect.fault);
}

HttpAnswer LocalGameServer::Impl::Finish(const RecordedRequest& request, KnobFault fault) {
  HttpAnswer answer;
  switch (fault) {
    case KnobFault::kNone:
      break;
    case KnobFault::kDrop:
      return HttpAnswer::Dropped();
    case KnobFault::kGarbage:
      answer.contentType = "application/octet-stream";
      answer.body = GarbageAnswerBytes();
      return answer;
    case KnobFault::kServerError:
      answer.status = 500;
      answer.contentType = "text/html";
      answer.body = std::string(ServerErrorPage());
      return answer;
    case KnobFault::kLapse:
      // Every login of the account ends, as when its login lapses; the request is then
      // answered like any other without a live login.
      if (const auto uin = world.SignedInUin(request.Cookies())) world.EndLoginsOf(*uin);
      break;
    case KnobFault::kBusy:
      // The busy text depends on who reads it: the web login gets its own UTF-8 text, every other
      // path a refusal in GBK. Both keep the answer's default status, unlike the server error
      // above.
      if (request.path == "/login") {
        answer.contentType = "text/html; charset=utf-8";
        answer.body = std::string(kLoginBusyText);
      } else {
        answer.contentType = kGameContentType;
        answer.body = Answer::Refusal(kBusyText).Gbk();
      }
      return answer;
  }

  try {
    answer = Respond(request);
    // Just game calls are reported, and just those whose text lacks the success words. Injected
    // faults returned earlier and do not get here.
    if (chaos && request.path.starts_with("/cgi-bin/") && !IsSuccessAnswer(answer.body))
      chaos->ReportRefusal(request.path, std::chrono::steady_clock::now());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "floravin-server: %s %s failed: %s\n", request.method.c_str(),
                 request.target.c_str(), e.what());
    // Starts from a blank answer so that nothing set before the exception is sent. The details go
    // to standard error and the client sees a general refusal.
    answer = HttpAnswer{};
    answer.status = 500;
    answer.contentType = kGameContentType;
    answer.body = Answer::Refusal(kInternalErrorText).Gbk();
  }
  return answer;
}

HttpAnswer LocalGameServer::Impl::Respond(const RecordedRequest& request) {
  // A HEAD request finds the route of the matching GET.
  const std::string method = request.method == "HEAD" ? "GET" : request.method;
  const std::string contentType = ToLowerAscii(request.Header("Content-Type"));
  // A body without a content type is read as a form. With another type, such as
  // "application/json", form stays empty and a handler has to read request.body itself.
  const bool formBody =
      contentType.empty() || contentType.starts_with("application/x-www-form-urlencoded");
  const FormFields form = formBody ? FormFields::Parse(request.body) : FormFields();
  HttpAnswer answer;

  if (method == "POST") {
    if (const GameHandler* handler = routes.FindGame(request.path)) {
      // The login is checked here for all game routes, so a game handler always gets the number of
      // a signed-in account. A caller without a login gets a refusal text, not an HTTP error
      // status.
      const auto uin = world.SignedInUin(request.Cookies());
      Answer game;
      if (!uin) {
        game = Answer::Refusal(kNotSignedInText);
      } else {
        GameCall call{context, request, form, *uin};
        game = (*handler)(call);
      }
      answer.contentType = kGameContentType;
      answer.body = game.Gbk();
      return answer;
    }
  }
  // Reached by a POST without a game route too. No login is required at this point; a web handler
  // that needs one has to look it up from the request.
  if (const WebHandler* handler = routes.FindWeb(method, request.path)) {
    const FormFields query = FormFields::Parse(request.query);
    WebCall call{context, request, query, form};
    WebReply reply;
    (*handler)(call, reply);
    answer.status = reply.status;
    answer.headers = std::move(reply.headers);
    answer.contentType = std::move(reply.contentType);
    answer.body = std::move(reply.body);
    return answer;
  }
  answer.status = 404;
  answer.contentType = "text/plain";
  answer.body = "Not Found";
  return answer;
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
  auto http = std::make_unique<HttpEngine>(
      s.options.http, [&s](const RecordedRequest& request) { return s.Dispatch(request); });

  std::string bindError;
  int port = -1;
  // A configured port is the only one tried. With port 0, a restart first asks for the port of the
  // last run, say 40123, and takes any free one when that fails; the first start has no earlier
  // port and goes straight to a free one.
  const int wanted = s.options.port != 0 ? s.options.port : s.port;
  if (wanted != 0) port = http->Bind(s.options.host, wanted, bindError);
  if (port <= 0 && s.options.port == 0) port = http->Bind(s.options.host, 0, bindError);
  if (port <= 0) {
    s.lastError = "cannot listen on " + s.options.host + ":" + std::to_string(s.options.port) +
                  (bindError.empty() ? std::string() : ": " + bindError);
    return false;
  }

  // The thread keeps a plain pointer, which stays valid when the unique_ptr is moved into s.http
  // below: the engine itself does not move. If no thread starts, the local pointer destroys the
  // engine and the server still counts as stopped.
  HttpEngine* raw = http.get();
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
  // The order matters: the engine is told to stop, the thread inside Serve is joined, and only
  // then is the engine destroyed. The lifecycle lock is held throughout, so a handler must not
  // call Port, BaseUrl or Stop, or both would wait for each other. The port is kept for the next
  // Start.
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

// These references are handed out without the lifecycle lock and are valid as long as the server
// object, running or not.
const ServerOptions& LocalGameServer::options() const { return impl_->options; }
Knobs& LocalGameServer::knobs() { return impl_->knobs; }
RequestRecord& LocalGameServer::requests() { return impl_->requests; }
World& LocalGameServer::world() { return impl_->world; }

}  // namespace floravin::server
