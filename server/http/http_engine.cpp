/*
 * Answers HTTP requests with one thread for the socket work and a pool of threads for the handler.
 * Serve runs the io_context; a connection reads a head and perhaps a body, goes to the pool
 * through RunHandler, gets its answer back as a job posted to the io_context, writes it and waits
 * for the next request. The connection set, the waiting list and the counters in Impl are used on
 * the socket thread alone and have no lock. A connection's pending operations hold a shared_ptr to
 * it, which keeps the raw pointers in Impl valid. Bind comes before Serve.
 */
#include "server/http/http_engine.h"

#include <malloc.h>

#include <boost/asio/buffer.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ip/v6_only.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/status.hpp>

#include <cstdarg>
#include <cstdio>
#include <exception>
#include <list>
#include <mutex>
#include <optional>
#include <unordered_set>

#include "server/http/request_parsing.h"
#include "server/http/worker_pool.h"
#include "text/text_ops.h"

namespace floravin::server {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using SteadyClock = std::chrono::steady_clock;
using ErrorCode = boost::system::error_code;

namespace {

// The first read of a kept-alive connection's next request.
constexpr std::size_t kFirstReadBytes = 1024;
// After a refusal the server stops sending and reads (and drops) what the client still sends,
// for at most this long and this much, so that the client reads the refusal before the
// connection is reset under it.
constexpr auto kLingerTime = std::chrono::seconds(1);
constexpr std::size_t kLingerBytes = 256 * 1024;
// Freed request bodies are given back to the system once this many bytes of them came in.
constexpr std::size_t kTrimAfterBodyBytes = 4 * 1024 * 1024;
// How long accepting pauses when the process has no file descriptor left.
constexpr auto kAcceptPauseOnNoFiles = std::chrono::milliseconds(200);

// A log line about hostile or broken clients, at most one a second per kind, so that a flood
// of them cannot flood the log; the lines held back are counted in the next one.
class LimitedLog {
 public:
  void Write(const char* format, ...) __attribute__((format(printf, 2, 3))) {
    std::lock_guard lock(mutex_);
    const auto now = SteadyClock::now();
    if (now - last_ < std::chrono::seconds(1)) {
      ++heldBack_;
      return;
    }
    last_ = now;
    char line[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (heldBack_ > 0) {
      std::fprintf(stderr, "floravin-server: %s (and %zu more like it)\n", line, heldBack_);
    } else {
      std::fprintf(stderr, "floravin-server: %s\n", line);
    }
    heldBack_ = 0;
  }

 private:
  std::mutex mutex_;
  SteadyClock::time_point last_{};
  std::size_t heldBack_ = 0;
};

LimitedLog gHeadLog;
LimitedLog gBodyLog;
LimitedLog gAcceptLog;

// The bytes of an answer: status line, headers (Content-Length always), blank line, body.
std::string AnswerBytes(const HttpAnswer& answer, bool withBody, bool closing, bool sayKeepAlive) {
  const auto reason =
      http::obsolete_reason(http::int_to_status(static_cast<unsigned>(answer.status)));
  std::string bytes = "HTTP/1.1 " + std::to_string(answer.status) + " ";
  bytes.append(reason.data(), reason.size());
  bytes += "\r\n";
  if (!answer.contentType.empty()) bytes += "Content-Type: " + answer.contentType + "\r\n";
  for (const auto& [name, value] : answer.headers) bytes += name + ": " + value + "\r\n";
  // The size is that of the body even when withBody is false, so a HEAD answer states the length
  // without sending the bytes.
  bytes += "Content-Length: " + std::to_string(answer.body.size()) + "\r\n";
  if (closing) {
    bytes += "Connection: close\r\n";
  } else if (sayKeepAlive) {
    bytes += "Connection: keep-alive\r\n";
  }
  bytes += "\r\n";
  if (withBody) bytes += answer.body;
  return bytes;
}

// Empty when the client is already gone. On a dual-stack socket an IPv4 client appears as a
// v4-mapped IPv6 address, which is turned back so that it reads as plain IPv4.
std::string PeerAddress(const tcp::socket& socket) {
  ErrorCode error;
  auto address = socket.remote_endpoint(error).address();
  if (error) return {};
  if (address.is_v6() && address.to_v6().is_v4_mapped()) {
    address = asio::ip::make_address_v4(asio::ip::v4_mapped, address.to_v6());
  }
  return address.to_string();
}

}  // namespace

class HttpEngine::Impl {
 public:
  Impl(HttpEngine& owner, HttpLimits limits, Handler handler)
      : owner(owner), limits(limits), handler(std::move(handler)), pool(limits.workers) {}

  void Accept();
  void OnAccepted(const ErrorCode& error, tcp::socket socket);
  // Runs job on a handler thread and its answer back on the socket thread.
  void RunHandler(std::shared_ptr<Connection> connection, std::function<HttpAnswer()> job);
  void Closed(Connection* connection);
  void NoteBodyBytes(std::size_t bytes) { bodyBytesSinceTrim += bytes; }
  void StopAll();

  HttpEngine& owner;
  const HttpLimits limits;
  const Handler handler;
  // The hint of 1 says that a single thread runs io; posting to it from handler threads is still
  // allowed.
  asio::io_context io{1};
  tcp::acceptor acceptor{io};
  asio::steady_timer acceptPause{io};
  // Keeps run() from returning while no operation is pending, until StopAll lets go of it.
  std::optional<asio::executor_work_guard<asio::io_context::executor_type>> keepRunning;
  std::atomic<bool> stopping{false};
  WorkerPool pool;

  // On the socket thread only.
  std::unordered_set<Connection*> connections;
  std::list<Connection*> waiting;  // connections waiting on their client, longest first
  bool accepting = false;          // an accept is under way
  bool fullOfAnswers = false;      // at the limit with no waiting connection to close
  std::size_t bodyBytesSinceTrim = 0;
  std::size_t handlersRunning = 0;
};

// One client, driven by a chain of callbacks in which each step starts the next, so its reads and
// writes do not overlap. Close can come between two steps, which is why the callbacks test closed_
// before they go on.
class HttpEngine::Connection : public std::enable_shared_from_this<Connection> {
 public:
  // peer_ is declared before stream_, so the address is read before the move empties the socket.
  // The last number given to buffer_ is its size limit, which leaves kFirstReadBytes beyond the
  // longest head.
  Connection(Impl& engine, tcp::socket socket)
      : engine_(engine),
        peer_(PeerAddress(socket)),
        stream_(std::move(socket)),
        buffer_(engine.limits.maxHeadBytes + kFirstReadBytes),
        delay_(engine.io) {}

  // The first request's head must arrive within the head deadline of the opening.
  void Start() {
    EnterWaiting();
    ReadHead();
  }
  // Closes the socket at once; whatever was under way ends.
  void Close();
  // Sends a handler's answer (socket thread).
  void Deliver(HttpAnswer answer);

 private:
  void WaitForRequest();
  void ReadHead();
  void OnHead(const ErrorCode& error);
  void ReadBody();
  void OnBody(const ErrorCode& error);
  void Failed(const ErrorCode& error, bool inBody);
  void Handle();
  void Write(std::string bytes, bool closing);
  void Refuse(int status);
  void Linger(std::size_t dropped);
  // A connection keeps its place from the wait for a request through the reading of head and body,
  // until Handle, Refuse or Close; new bytes do not move it back. As long as it is listed, Impl
  // may close it to make room.
  void EnterWaiting() {
    if (waiting_) return;
    waitingAt_ = engine_.waiting.insert(engine_.waiting.end(), this);
    waiting_ = true;
  }
  void LeaveWaiting() {
    if (!waiting_) return;
    engine_.waiting.erase(waitingAt_);
    waiting_ = false;
  }

  Impl& engine_;
  const std::string peer_;
  beast::tcp_stream stream_;
  beast::flat_buffer buffer_;
  std::optional<RequestParser> parser_;
  asio::steady_timer delay_;  // a delayed answer's wait
  std::string out_;           // the answer being written
  std::list<Connection*>::iterator waitingAt_;
  bool waiting_ = false;
  bool closed_ = false;
  bool headOnly_ = false;  // a HEAD request: the answer goes without its body
  bool keepAlive_ = false;
  bool sayKeepAlive_ = false;  // an HTTP/1.0 client asked for keep-alive
  std::size_t served_ = 0;
};

// --- The connection

void HttpEngine::Connection::Close() {
  // Makes a second call harmless. Closing the stream lets pending operations finish later with an
  // error; their callbacks see closed_ and stop, and the last reference they hold frees the
  // object.
  if (closed_) return;
  closed_ = true;
  LeaveWaiting();
  ErrorCode ignored;
  stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
  stream_.close();
  delay_.cancel();
  engine_.Closed(this);
}

void HttpEngine::Connection::WaitForRequest() {
  parser_.reset();
  // Gives back the memory of an empty buffer, so that an idle connection stays small.
  if (buffer_.size() == 0) buffer_.shrink_to_fit();
  EnterWaiting();
  // A newcomer held back at the limit may now take this connection's place.
  if (engine_.fullOfAnswers) asio::post(engine_.io, [&engine = engine_] { engine.Accept(); });
  if (buffer_.size() > 0) {
    ReadHead();  // part of the next request came with the last one
    return;
  }
  // The idle limit covers only the wait for the first bytes; ReadHead then replaces it with the
  // head deadline.
  stream_.expires_after(engine_.limits.keepAliveIdle);
  stream_.async_read_some(buffer_.prepare(kFirstReadBytes),
                          [self = shared_from_this()](const ErrorCode& error, std::size_t n) {
                            if (self->closed_) return;
                            self->buffer_.commit(n);
                            if (error) {
                              self->Close();  // idle for too long, or the client left
                              return;
                            }
                            self->ReadHead();
                          });
}

void HttpEngine::Connection::ReadHead() {
  // A parser is good for one message, so each request gets a new one. The deadline below is set
  // once and covers the whole head, however many reads it takes.
  parser_.emplace();
  ApplyLimits(*parser_, engine_.limits);
  stream_.expires_after(engine_.limits.headDeadline);
  http::async_read_header(
      stream_, buffer_, *parser_,
      [self = shared_from_this()](const ErrorCode& error, std::size_t) { self->OnHead(error); });
}

void HttpEngine::Connection::OnHead(const ErrorCode& error) {
  if (closed_) return;
  if (error) {
    Failed(error, false);
    return;
  }
  if (const int refusal = HeadRefusal(*parser_)) {
    gHeadLog.Write("a request head with a body of unknown length refused (%s)", peer_.c_str());
    Refuse(refusal);
    return;
  }
  // Done right after the head means that there is no body to read.
  if (parser_->is_done()) {
    Handle();
    return;
  }
  const auto& head = parser_->get();
  const auto expect = head.find(http::field::expect);
  if (expect == head.end() ||
      ToLowerAscii(std::string_view(expect->value().data(), expect->value().size())) !=
          "100-continue") {
    ReadBody();
    return;
  }
  // The client waits for a word before it sends the body.
  out_ = "HTTP/1.1 100 Continue\r\n\r\n";
  stream_.expires_after(engine_.limits.answerDeadline);
  asio::async_write(stream_, asio::buffer(out_),
                    [self = shared_from_this()](const ErrorCode& error, std::size_t) {
                      if (self->closed_) return;
                      if (error) {
                        self->Close();
                        return;
                      }
                      self->ReadBody();
                    });
}

void HttpEngine::Connection::ReadBody() {
  // One deadline for the whole body, so a client that sends it in small pieces does not extend it.
  stream_.expires_after(engine_.limits.bodyDeadline);
  http::async_read(
      stream_, buffer_, *parser_,
      [self = shared_from_this()](const ErrorCode& error, std::size_t) { self->OnBody(error); });
}

void HttpEngine::Connection::OnBody(const ErrorCode& error) {
  if (closed_) return;
  if (error) {
    Failed(error, true);
    return;
  }
  Handle();
}

// A status from ReadErrorStatus gets the client a refusal. With 0 the connection closes without an
// answer; a timeout is logged first, except for a head when the buffer holds no bytes, as with a
// client that connected and sent nothing.
void HttpEngine::Connection::Failed(const ErrorCode& error, bool inBody) {
  if (const int status = ReadErrorStatus(error)) {
    if (status == 413) {
      gBodyLog.Write("a request body of over %zu bytes refused (%s)", engine_.limits.maxBodyBytes,
                     peer_.c_str());
    } else {
      gHeadLog.Write("a request refused with %d: %s (%s)", status, error.message().c_str(),
                     peer_.c_str());
    }
    Refuse(status);
    return;
  }
  if (error == beast::error::timeout) {
    if (inBody) {
      gBodyLog.Write("a request body did not arrive within %lld ms, connection closed (%s)",
                     static_cast<long long>(engine_.limits.bodyDeadline.count()), peer_.c_str());
    } else if (buffer_.size() > 0) {
      gHeadLog.Write("a request head did not arrive whole within %lld ms, connection closed (%s)",
                     static_cast<long long>(engine_.limits.headDeadline.count()), peer_.c_str());
    }
  }
  Close();
}

void HttpEngine::Connection::Handle() {
  // Off the waiting list, the connection is not closed for a newcomer while its answer is being
  // made; without a stream deadline, the handler may take as long as it needs.
  LeaveWaiting();
  stream_.expires_never();
  const auto& head = parser_->get();
  headOnly_ = head.method() == http::verb::head;
  // With keepAliveRequests at 3, the request that finds served_ at 1 keeps the connection (2 < 3)
  // and the one that finds 2 ends it. These values are worked out here because head refers into
  // the parser, which is destroyed below.
  keepAlive_ = head.keep_alive() && served_ + 1 < engine_.limits.keepAliveRequests;
  sayKeepAlive_ = keepAlive_ && head.version() < 11;
  // Shared because std::function needs a target it can copy; copying the job then does not copy
  // the body.
  auto request = std::make_shared<RecordedRequest>(TakeRequest(*parser_, peer_));
  parser_.reset();
  engine_.NoteBodyBytes(request->body.capacity());
  const Handler& handler = engine_.handler;
  engine_.RunHandler(shared_from_this(), [&handler, request] { return handler(*request); });
}

// A drop is looked at first, then a follow-up job, then the answer itself. The result of a
// follow-up comes back through here and may ask for yet another one; during the delay no handler
// thread is held.
void HttpEngine::Connection::Deliver(HttpAnswer answer) {
  if (closed_) return;
  if (answer.drop) {
    Close();
    return;
  }
  if (answer.then) {
    delay_.expires_after(answer.delay);
    delay_.async_wait(
        [self = shared_from_this(), then = std::move(answer.then)](const ErrorCode& error) mutable {
          // Both tests are needed: Close may run after the timer has expired but before this
          // callback, and error is then not set.
          if (error || self->closed_) return;
          self->engine_.RunHandler(self, std::move(then));
        });
    return;
  }
  Write(AnswerBytes(answer, !headOnly_, !keepAlive_, sayKeepAlive_), !keepAlive_);
}

void HttpEngine::Connection::Write(std::string bytes, bool closing) {
  // async_write does not copy the bytes, so they live in out_ until the callback runs.
  out_ = std::move(bytes);
  stream_.expires_after(engine_.limits.answerDeadline);
  asio::async_write(stream_, asio::buffer(out_),
                    [self = shared_from_this(), closing](const ErrorCode& error, std::size_t) {
                      if (self->closed_) return;
                      // A new string gives the memory back; clear() could keep it while the
                      // connection idles.
                      self->out_ = std::string();
                      ++self->served_;
                      if (error || closing) {
                        self->Close();
                      } else {
                        self->WaitForRequest();
                      }
                    });
}

void HttpEngine::Connection::Refuse(int status) {
  // From here on the connection goes by its own deadlines and is no longer closed to make room.
  // The rest of the request is not parsed.
  LeaveWaiting();
  parser_.reset();
  HttpAnswer answer;
  answer.status = status;
  out_ = AnswerBytes(answer, true, true, false);
  stream_.expires_after(engine_.limits.answerDeadline);
  asio::async_write(stream_, asio::buffer(out_),
                    [self = shared_from_this()](const ErrorCode& error, std::size_t) {
                      if (self->closed_) return;
                      if (error) {
                        self->Close();
                        return;
                      }
                      ErrorCode ignored;
                      // Only the sending side shuts, so the client sees the end of the answer
                      // while its own data can still be read.
                      self->stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
                      self->buffer_.clear();
                      // Set once and outside Linger, so that it limits all of the reads together.
                      self->stream_.expires_after(kLingerTime);
                      self->Linger(0);
                    });
}

// dropped adds up over the rounds: 256 full reads of 1024 bytes reach 262,144 and end it. Nothing
// is committed to the buffer, so each read writes over the last.
void HttpEngine::Connection::Linger(std::size_t dropped) {
  if (dropped >= kLingerBytes) {
    Close();
    return;
  }
  stream_.async_read_some(
      buffer_.prepare(kFirstReadBytes),
      [self = shared_from_this(), dropped](const ErrorCode& error, std::size_t n) {
        if (self->closed_) return;
        if (error) {
          self->Close();
          return;
        }
        self->Linger(dropped + n);
      });
}

// --- The engine

void HttpEngine::Impl::Accept() {
  // One accept is under way at a time. At the limit a client is still accepted if some connection
  // is waiting, since OnAccepted can close that one; with none waiting, newcomers stay in the
  // backlog until Closed or WaitForRequest brings control back here.
  if (stopping || accepting || !acceptor.is_open()) return;
  if (owner.open_ >= limits.maxConnections && waiting.empty()) {
    fullOfAnswers = true;  // Closed() accepts again
    return;
  }
  fullOfAnswers = false;
  accepting = true;
  acceptor.async_accept([this](const ErrorCode& error, tcp::socket socket) {
    accepting = false;
    OnAccepted(error, std::move(socket));
  });
}

void HttpEngine::Impl::OnAccepted(const ErrorCode& error, tcp::socket socket) {
  if (stopping) return;
  if (error) {
    if (error == asio::error::operation_aborted) return;
    gAcceptLog.Write("cannot accept a connection: %s", error.message().c_str());
    if (error == asio::error::no_descriptors || error == asio::error::no_buffer_space ||
        error == asio::error::no_memory || error.value() == ENFILE) {
      // Out of file descriptors: the connection that has waited longest gives up its own.
      if (!waiting.empty()) {
        waiting.front()->Close();
        Accept();
        return;
      }
      acceptPause.expires_after(kAcceptPauseOnNoFiles);
      acceptPause.async_wait([this](const ErrorCode& waitError) {
        if (!waitError) Accept();
      });
      return;
    }
    Accept();
    return;
  }
  ErrorCode ignored;
  socket.set_option(tcp::no_delay(true), ignored);
  // Room for the newcomer: the connections that have waited longest for their clients go.
  while (owner.open_ >= limits.maxConnections && !waiting.empty()) waiting.front()->Close();
  auto connection = std::make_shared<Connection>(*this, std::move(socket));
  connections.insert(connection.get());
  ++owner.open_;
  connection->Start();
  Accept();
}

void HttpEngine::Impl::RunHandler(std::shared_ptr<Connection> connection,
                                  std::function<HttpAnswer()> job) {
  // The work guard in the job keeps run() going until the answer is posted, even after StopAll, so
  // Serve does not return while a handler is at work. The answer is posted because Deliver belongs
  // to the socket thread. An exception derived from std::exception becomes a 500.
  ++handlersRunning;
  pool.Post([this, connection = std::move(connection), job = std::move(job),
             running = asio::make_work_guard(io)]() mutable {
    HttpAnswer answer;
    try {
      answer = job();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "floravin-server: a request handler failed: %s\n", e.what());
      answer = HttpAnswer{};
      answer.status = 500;
    }
    asio::post(io,
               [this, connection = std::move(connection), answer = std::move(answer)]() mutable {
                 --handlersRunning;
                 connection->Deliver(std::move(answer));
                 // Waits for a moment when no handler is running. Bodies of 3 and 2 MiB make 5,
                 // past the mark of 4, and the count then starts again from 0.
                 if (handlersRunning == 0 && bodyBytesSinceTrim >= kTrimAfterBodyBytes) {
                   bodyBytesSinceTrim = 0;
                   ::malloc_trim(0);
                 }
               });
  });
}

void HttpEngine::Impl::Closed(Connection* connection) {
  connections.erase(connection);
  // The count goes down before Accept compares it with the limit.
  --owner.open_;
  if (fullOfAnswers) Accept();
}

void HttpEngine::Impl::StopAll() {
  ErrorCode ignored;
  acceptor.close(ignored);
  acceptPause.cancel();
  // A copy, since Close removes entries from connections while the loop runs.
  const std::vector<Connection*> open(connections.begin(), connections.end());
  for (Connection* connection : open) connection->Close();
  // run() can now return once the handlers still at work have posted their answers, which Deliver
  // discards for closed connections.
  keepRunning.reset();
}

HttpEngine::HttpEngine(HttpLimits limits, Handler handler)
    : impl_(std::make_unique<Impl>(*this, limits, std::move(handler))) {}

// Serve must have returned by now. Handler jobs refer to impl_, so the pool ends before it is
// destroyed.
HttpEngine::~HttpEngine() {
  BeginStop();
  impl_->pool.Shutdown();
}

int HttpEngine::Bind(const std::string& host, int port, std::string& error) {
  Impl& s = *impl_;
  ErrorCode failure;
  // Lets a second call replace the socket of the first.
  s.acceptor.close(failure);
  tcp::resolver resolver(s.io);
  const auto endpoints =
      resolver.resolve(host.empty() ? std::string("0.0.0.0") : host, std::to_string(port),
                       tcp::resolver::passive | tcp::resolver::numeric_service, failure);
  if (failure) {
    error = failure.message();
    return -1;
  }
  error = "no address";
  for (const auto& entry : endpoints) {
    const tcp::endpoint endpoint = entry.endpoint();
    // Each step runs only if those before it worked, so step keeps the first failure. It is copied
    // into error before the closing call overwrites it.
    ErrorCode step;
    s.acceptor.open(endpoint.protocol(), step);
    // Rebinding over old connections of our own is fine; SO_REUSEPORT is not set, since it
    // would let a second server take half the connections of a port in use.
    if (!step) s.acceptor.set_option(tcp::acceptor::reuse_address(true), step);
    if (!step && endpoint.address().is_v6()) {
      s.acceptor.set_option(asio::ip::v6_only(false), step);
    }
    if (!step) s.acceptor.bind(endpoint, step);
    if (!step) s.acceptor.listen(s.limits.listenBacklog, step);
    // Asked of the socket, since with port 0 the system chooses the number.
    if (!step) return s.acceptor.local_endpoint().port();
    error = step.message();
    s.acceptor.close(step);
  }
  return -1;
}

void HttpEngine::Serve() {
  Impl& s = *impl_;
  if (!s.acceptor.is_open()) return;
  // Set before run(), so that a StopAll queued by an early BeginStop finds the guard to release
  // and run() ends.
  s.keepRunning.emplace(asio::make_work_guard(s.io));
  asio::post(s.io, [&s] { s.Accept(); });
  s.io.run();
  // Every handler has returned and its answer was dropped: the pool is idle.
  s.pool.Shutdown();
}

// May be called from a thread other than the one in Serve: it flips an atomic flag and posts
// StopAll, which runs on the socket thread. Later calls do nothing.
void HttpEngine::BeginStop() {
  Impl& s = *impl_;
  if (s.stopping.exchange(true)) return;
  asio::post(s.io, [&s] { s.StopAll(); });
}

}  // namespace floravin::server
