// Game calls per second against the in-process local game server: through HttpRequest, and
// through HttpRequest with the answer read, next to a bare libcurl loop (one easy handle,
// set up once) that sends the same request. Prints how much the client adds.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "net/cookie_jar.h"
#include "net/http_client.h"
#include "net/request_headers.h"
#include "server/local_game_server.h"
#include "text/response_document.h"
#include "text/response_text.h"

namespace {

constexpr std::int64_t kPlayer = 10001;
constexpr char kCgi[] = "/cgi-bin/rosary0903_dig_pet";
constexpr char kBody[] = "gprand=0.1897265613079071&benew0908=1";

// One signed-in player on a server that runs for the whole program.
struct GameServer {
  GameServer() {
    server.Start();
    server.world().CreateAccount(kPlayer, "secret", "benchmark");
    cookieHeader = server.world().CreateLogin(kPlayer);
    floravin::StoreCookieHeader("127.0.0.1", cookieHeader);
    url = server.BaseUrl() + kCgi;
  }
  floravin::server::LocalGameServer server;
  std::string cookieHeader;
  std::string url;
};

GameServer& Server() {
  static GameServer* const server = new GameServer;
  return *server;
}

// Every benchmark is repeated and the repetitions of all three interleaved at random, so
// that a busy moment of the machine does not fall on one of them alone; each is judged
// by its median.
void Configure(benchmark::internal::Benchmark* bench) {
  bench->UseRealTime()->MinTime(0.2)->Repetitions(20)->DisplayAggregatesOnly(true);
}

size_t Collect(char* data, size_t size, size_t count, void* out) {
  static_cast<std::string*>(out)->append(data, size * count);
  return size * count;
}

// The same request on one reused handle: same target, headers, cookies and body.
void BM_BareLibcurl(benchmark::State& state) {
  GameServer& game = Server();
  CURL* handle = curl_easy_init();
  curl_slist* headers = nullptr;
  for (const std::string& line : floravin::HeaderLines(floravin::RequestHeaderBlock(game.url, "")))
    headers = curl_slist_append(headers, line.c_str());
  headers = curl_slist_append(headers, "Expect:");
  std::string answer;
  curl_easy_setopt(handle, CURLOPT_URL, game.url.c_str());
  curl_easy_setopt(handle, CURLOPT_USERAGENT, floravin::kUserAgent);
  curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(handle, CURLOPT_COOKIE, game.cookieHeader.c_str());
  curl_easy_setopt(handle, CURLOPT_POSTFIELDS, kBody);
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &Collect);
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, &answer);
  for (auto _ : state) {
    answer.clear();
    if (curl_easy_perform(handle) != CURLE_OK || answer.empty()) state.SkipWithError("no answer");
    benchmark::DoNotOptimize(answer);
  }
  state.counters["calls/s"] = benchmark::Counter(state.iterations(), benchmark::Counter::kIsRate);
  curl_slist_free_all(headers);
  curl_easy_cleanup(handle);
}
BENCHMARK(BM_BareLibcurl)->Apply(Configure);

void BM_HttpRequest(benchmark::State& state) {
  GameServer& game = Server();
  for (auto _ : state) {
    const std::string answer = floravin::HttpRequest(game.url, "POST", "", "", kBody);
    if (answer.empty()) state.SkipWithError("no answer");
    benchmark::DoNotOptimize(answer);
  }
  state.counters["calls/s"] = benchmark::Counter(state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HttpRequest)->Apply(Configure);

// What a game call costs its caller: the exchange, the answer's text, its parse and a read.
void BM_HttpRequestAndRead(benchmark::State& state) {
  GameServer& game = Server();
  for (auto _ : state) {
    const std::string text =
        floravin::ResponseText(floravin::HttpRequest(game.url, "POST", "", "", kBody));
    const floravin::ResponseDocument answer = floravin::ParseResponse(text);
    const std::string result = floravin::ResponseField(answer, "resultstr");
    if (result.empty()) state.SkipWithError("no answer");
    benchmark::DoNotOptimize(result);
  }
  state.counters["calls/s"] = benchmark::Counter(state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HttpRequestAndRead)->Apply(Configure);

// Console output as usual, and the median time per call of each benchmark kept for the
// comparison at the end: wall-clock time (what calls per second follow) and the CPU time
// of the calling thread (what the client itself spends).
class OverheadReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Aggregate || run.aggregate_name != "median" ||
          run.error_occurred || run.iterations == 0)
        continue;
      const double toNs = 1e9 / benchmark::GetTimeUnitMultiplier(run.time_unit);
      median_[run.run_name.function_name] = {run.GetAdjustedRealTime() * toNs,
                                             run.GetAdjustedCPUTime() * toNs};
    }
  }

  void PrintOverhead() const {
    const auto bare = median_.find("BM_BareLibcurl");
    if (bare == median_.end()) return;
    std::printf("\nMedian per call             wall us   calls/s  over bare   CPU us  over bare\n");
    for (const auto& [name, times] : median_) {
      std::printf("%-26s %8.1f %9.0f %+9.1f%% %8.1f %+9.1f\n", name.c_str(), times.wall / 1e3,
                  1e9 / times.wall, (times.wall / bare->second.wall - 1) * 100, times.cpu / 1e3,
                  (times.cpu - bare->second.cpu) / 1e3);
    }
  }

 private:
  struct Times {
    double wall;  // nanoseconds
    double cpu;
  };
  std::map<std::string, Times> median_;
};

}  // namespace

int main(int argc, char** argv) {
  // Interleaved repetitions unless the command line says otherwise.
  std::vector<char*> args(argv, argv + argc);
  char interleave[] = "--benchmark_enable_random_interleaving=true";
  args.insert(args.begin() + 1, interleave);
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
  OverheadReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintOverhead();
  benchmark::Shutdown();
  return 0;
}
