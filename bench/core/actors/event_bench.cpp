// Event conditions and commands parsed and run against a level's flags, timers and counters.
#include "core/actors/event.h"

#include <benchmark/benchmark.h>

#include <string>

// Conditions and commands are parsed each time they run, by many actors every frame.

namespace {

// A level's worth of state: some flags, timers and counters to scan past.
void fillEventList() {
    *gEventList = CEventList();
    for (int32_t i = 0; i < 20; ++i) {
        const std::string name = "flag" + std::to_string(i);
        gEventList->setPersistentEvent(name.c_str(), true);
    }
    for (int32_t i = 0; i < 8; ++i) {
        const std::string name = "timer" + std::to_string(i);
        gEventList->setTimerEvent(name.c_str(), 100.0f);
    }
    gEventList->setCounter("kills", 3);
}

void BM_TestConditionBareName(benchmark::State& state) {
    fillEventList();
    for (auto _ : state) {
        benchmark::DoNotOptimize(gEventList->testCondition("flag19"));
    }
}
BENCHMARK(BM_TestConditionBareName);

void BM_TestConditionThreeTerms(benchmark::State& state) {
    fillEventList();
    for (auto _ : state) {
        benchmark::DoNotOptimize(gEventList->testCondition("flag3 & !timer7 | (missing && flag12)"));
    }
}
BENCHMARK(BM_TestConditionThreeTerms);

void BM_TestConditionCmp(benchmark::State& state) {
    fillEventList();
    for (auto _ : state) {
        benchmark::DoNotOptimize(gEventList->testCondition("cmp( kills >= 3 )"));
    }
}
BENCHMARK(BM_TestConditionCmp);

void BM_IsSetOneName(benchmark::State& state) {
    fillEventList();
    for (auto _ : state) {
        benchmark::DoNotOptimize(gEventList->isSet("flag19"));
    }
}
BENCHMARK(BM_IsSetOneName);

void BM_RunCommandsFive(benchmark::State& state) {
    fillEventList();
    for (auto _ : state) {
        gEventList->runCommands("doorOpened; flagOn(gate); setTimer(alarm, 5); incCounter(kills); flagOff(gate)");
        gEventList->raisedEventCount = 0;
    }
}
BENCHMARK(BM_RunCommandsFive);

}  // namespace
