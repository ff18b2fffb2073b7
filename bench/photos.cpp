// Photo preparation at the scale of a large agency: 2,000 photos, half of
// them JPEG files copied as they are, half PNG files converted to JPEG, into
// one target folder. Reports the time per photo and the peak resident size
// (getrusage ru_maxrss), which must stay flat: one image in memory at a time.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/image/image.h"

namespace fs = std::filesystem;

namespace {

constexpr int kPhotos = 2000;

// A photo-like picture: gradients and shapes, so that neither format
// compresses it to nothing.
QImage picture(int seed) {
    QImage img(800, 600, QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x)
            line[x] = qRgb((x + seed) % 256, (y * 2 + seed) % 256, ((x ^ y) + seed) % 256);
    }
    QPainter p(&img);
    p.setBrush(QColor(200, 180, 40));
    p.drawEllipse(100 + seed % 200, 150, 300, 200);
    return img;
}

struct Fixture {
    fs::path dir;
    std::vector<std::string> jpegs, pngs;
    Fixture() {
        char tmpl[] = "/tmp/zd-bench-photos-XXXXXX";
        dir = mkdtemp(tmpl);
        fs::create_directories(dir / "src");
        // A few distinct pictures, each written to many files: the files are
        // separate on disk, which is what the preparation reads.
        for (int k = 0; k < 8; ++k) {
            QImage img = picture(k * 31);
            std::string j = (dir / "src" / ("model" + std::to_string(k) + ".jpg")).string();
            std::string p = (dir / "src" / ("model" + std::to_string(k) + ".png")).string();
            img.save(QString::fromStdString(j), "jpeg", 85);
            img.save(QString::fromStdString(p), "png");
        }
        for (int i = 0; i < kPhotos / 2; ++i) {
            std::string j = (dir / "src" / ("P" + std::to_string(i) + ".JPG")).string();
            std::string p = (dir / "src" / ("P" + std::to_string(i) + ".png")).string();
            fs::copy_file(dir / "src" / ("model" + std::to_string(i % 8) + ".jpg"), j);
            fs::copy_file(dir / "src" / ("model" + std::to_string(i % 8) + ".png"), p);
            jpegs.push_back(j);
            pngs.push_back(p);
        }
    }
    ~Fixture() { fs::remove_all(dir); }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

double peakMegabytes() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

void BM_PreparePhotos(benchmark::State& state) {
    Fixture& f = fixture();
    fs::path out = f.dir / "photo";
    for (auto _ : state) {
        fs::remove_all(out);
        fs::create_directories(out);
        for (int i = 0; i < kPhotos / 2; ++i) {
            plat::image::copyFile(f.jpegs[size_t(i)],
                                  (out / ("ADH@" + std::to_string(i) + "@1.JPG")).string());
            plat::image::convertToJpeg(f.pngs[size_t(i)],
                                       (out / ("ADH@" + std::to_string(i) + "@2.JPG")).string());
        }
    }
    state.counters["photos"] = kPhotos;
    state.counters["ms_per_photo"] =
        benchmark::Counter(double(kPhotos) * double(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["peak_rss_MB"] = peakMegabytes();
}
BENCHMARK(BM_PreparePhotos)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

void BM_CopyOne(benchmark::State& state) {
    Fixture& f = fixture();
    std::string target = (f.dir / "copy.jpg").string();
    size_t i = 0;
    for (auto _ : state) plat::image::copyFile(f.jpegs[i++ % f.jpegs.size()], target);
    state.counters["peak_rss_MB"] = peakMegabytes();
}
BENCHMARK(BM_CopyOne)->Unit(benchmark::kMicrosecond);

void BM_ConvertOne(benchmark::State& state) {
    Fixture& f = fixture();
    std::string target = (f.dir / "conv.jpg").string();
    size_t i = 0;
    for (auto _ : state) plat::image::convertToJpeg(f.pngs[i++ % f.pngs.size()], target);
    state.counters["peak_rss_MB"] = peakMegabytes();
}
BENCHMARK(BM_ConvertOne)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
