// The log masker on adversarial text of 64 KB to 1 MB: every line the client logs passes through
// it, and a peer decides what a logged packet holds. Its time must grow linearly with the text;
// the fitted complexity (BM_MaskSecrets_BigO) and the bytes per second of each size show it.
// Beside it, in the same run, a linear baseline over the same texts: lower-casing a copy.

#include "foundation/Log.h"

#include <benchmark/benchmark.h>

#include <QString>

namespace {

// Forms that once made the masker look far ahead from every position: pairs without a secret,
// open quotes, secret keys without values, digit runs and escapes.
QString adversarialText(qsizetype size) {
    static const char* const kPieces[] = {
        "a=a=a=", "x: y: ", "token=t1 ", "\"pwd\":\"p\",", "\"a\":\"\\\"", "\"pwd\":", "token=\"\\\"",
        "1234567 ", "6222 0212 3456 7890 ", "a-a-a-", "\"\"\"", "\\\\",
    };
    QString text;
    text.reserve(size + 64);
    while (text.size() < size) {
        for (const char* p : kPieces) text += QString::fromLatin1(p);
    }
    text.truncate(size);
    return text;
}

void BM_MaskSecrets(benchmark::State& state) {
    const QString text = adversarialText(state.range(0));
    for (auto _ : state) {
        QString masked = Log::maskSecrets(text);
        benchmark::DoNotOptimize(masked);
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
    state.SetComplexityN(state.range(0));
}

void BM_LowerCaseBaseline(benchmark::State& state) {
    const QString text = adversarialText(state.range(0));
    for (auto _ : state) {
        QString lower = text.toLower();
        benchmark::DoNotOptimize(lower);
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
    state.SetComplexityN(state.range(0));
}

// One form repeated over 1 MB: the worst single forms of the old masker.
void BM_MaskSecretsOneForm(benchmark::State& state) {
    static const char* const kForms[] = {"a=", "a: ", "token=1 ", "\"a\":\"\\\""};
    const QString piece = QString::fromLatin1(kForms[state.range(0)]);
    const QString text = piece.repeated(1024 * 1024 / piece.size());
    state.SetLabel(kForms[state.range(0)]);
    for (auto _ : state) {
        QString masked = Log::maskSecrets(text);
        benchmark::DoNotOptimize(masked);
    }
    state.SetBytesProcessed(state.iterations() * text.size());
}

}  // namespace

BENCHMARK(BM_LowerCaseBaseline)->RangeMultiplier(4)->Range(64 << 10, 1 << 20)->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_MaskSecrets)->RangeMultiplier(4)->Range(64 << 10, 1 << 20)->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_MaskSecretsOneForm)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
