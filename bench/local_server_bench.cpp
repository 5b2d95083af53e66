// Round trips to the local game server over loopback: the cost every test and every game
// call pays for talking to a real peer instead of a mock.
#include <benchmark/benchmark.h>
#include <httplib.h>

#include "server/local_game_server.h"

namespace {

constexpr char kPath[] = "/cgi-bin/rosary0909_get_init_first_self";
constexpr char kBody[] = "gprand=0.1897265613079071&benew0908=1&selforfriend=0";

void BM_GameCallKeptAlive(benchmark::State& state) {
  floravin::server::LocalGameServer server;
  server.Start();
  server.world().CreateAccount(10001, "pw", "bench");
  httplib::Headers headers{{"Cookie", server.world().CreateSession(10001)}};
  httplib::Client client("127.0.0.1", server.Port());
  client.set_keep_alive(true);
  client.set_tcp_nodelay(true);
  for (auto _ : state) {
    auto result = client.Post(kPath, headers, kBody, "application/x-www-form-urlencoded");
    if (!result) state.SkipWithError("no answer");
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GameCallKeptAlive);

void BM_GameCallNewConnection(benchmark::State& state) {
  floravin::server::LocalGameServer server;
  server.Start();
  for (auto _ : state) {
    httplib::Client client("127.0.0.1", server.Port());
    auto result = client.Post(kPath, kBody, "application/x-www-form-urlencoded");
    if (!result) state.SkipWithError("no answer");
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GameCallNewConnection);

void BM_StartAndStop(benchmark::State& state) {
  for (auto _ : state) {
    floravin::server::LocalGameServer server;
    server.Start();
    server.Stop();
  }
}
BENCHMARK(BM_StartAndStop);

}  // namespace

BENCHMARK_MAIN();
