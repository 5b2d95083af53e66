// Throughput of reading a game answer: escaping, parsing and reading members of a garden
// answer of about 4 KB.
#include <benchmark/benchmark.h>

#include <string>

#include "text/gbk.h"
#include "text/response_document.h"
#include "text/response_text.h"
#include "text/unicode_escape.h"

namespace {

// A garden answer as the game server sends it: a few plain members, then one object per
// plot with Chinese names, grown until it is at least 4096 bytes of UTF-8 text.
std::string GardenAnswer() {
  std::string answer =
      R"({"result":0,"resultstr":"操作成功","servertime":"2009-9-5 8:03:07","soilcount":0)";
  int plot = 0;
  while (answer.size() < 4096) {
    ++plot;
    answer += ",\"soil" + std::to_string(plot) + R"(":{"soilsate":"1","soiltype":"0",)" +
              R"("rosetype":")" + std::to_string(20 + plot) + R"(","rosename":"红玫瑰",)" +
              R"("rosestate":"4","rosebegintime":"2009-9-5 6:15:00","bug":1,"shade":0,)" +
              R"("weed":2,"remain":12.50,"stealer":"小明\"同学\""})";
  }
  answer += "}";
  return answer;
}

const std::string& Answer() {
  static const std::string answer = GardenAnswer();
  return answer;
}

void BM_ResponseText(benchmark::State& state) {
  const std::string gbk = floravin::Utf8ToGbk(Answer());
  for (auto _ : state) benchmark::DoNotOptimize(floravin::ResponseText(gbk));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(gbk.size()));
}
BENCHMARK(BM_ResponseText);

void BM_EscapeResponse(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(floravin::EscapeResponse(Answer()));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(Answer().size()));
}
BENCHMARK(BM_EscapeResponse);

// Escape and parse: what every game call does with its answer.
void BM_ParseResponse(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(floravin::ParseResponse(Answer()));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(Answer().size()));
}
BENCHMARK(BM_ParseResponse);

void BM_ParseResponseRaw(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(floravin::ParseResponseRaw(Answer()));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(Answer().size()));
}
BENCHMARK(BM_ParseResponseRaw);

// Parse and read every member by name, the way a garden is listed.
void BM_ParseAndReadAllFields(benchmark::State& state) {
  for (auto _ : state) {
    const floravin::ResponseDocument document = floravin::ParseResponse(Answer());
    for (const std::string& name : floravin::ResponseFieldNames(document)) {
      benchmark::DoNotOptimize(floravin::ResponseField(document, name));
    }
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(Answer().size()));
}
BENCHMARK(BM_ParseAndReadAllFields);

}  // namespace

BENCHMARK_MAIN();
