// Opening, colouring and scrolling a million-line program in the G-code editor.
//
// Run: build/bin/editor_bench            (offscreen unless QT_QPA_PLATFORM says otherwise)
//      QT_QPA_PLATFORM=xcb xvfb-run -a build/bin/editor_bench   (on a real X server)
//
// The program is a million lines of milling moves with comments, written to a
// temporary file once.
// - OpenAndShow: the file read from disk, decoded, loaded into the editor and
//   the first screen painted: what the operator waits for after "Open NC".
// - OpenAndShowBytes: the same with the file's bytes handed over as UTF-8.
// - ColourWholeDocument: styling every line at once, as happens when the start
//   block moves (the lines above it change colour) on a program this long.
// - ScrollAndPaint: one jump of the view to another part of the program and
//   its repaint (styling only what comes into view): a drag of the scroll bar
//   or a jump to the running line. The time per jump.
// - WheelScroll: three lines down and a repaint, the wheel's step.
// - ProgramLines: the document handed line by line to the compiler.

#include <benchmark/benchmark.h>

#include "ui/editor/gcode_editor.h"

#include <QApplication>
#include <QFile>
#include <QPixmap>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

constexpr int kLines = 1'000'000;

QString programPath() {
    static QTemporaryDir dir;
    static QString path;
    if (path.isEmpty()) {
        path = dir.filePath(QStringLiteral("million.ngc"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            std::abort();
        std::string text = "(a million lines)\nG21 G90 G17\nT1 M6\nS12000 M3\nF1500\n";
        text.reserve(40u * kLines);
        for (int i = 5; i < kLines - 1; ++i) {
            const double x = (i % 2000) * 0.125;
            const double y = (i / 2000) * 0.5;
            if (i % 50 == 0)
                text += "(pass " + std::to_string(i / 50) + ")\n";
            else
                text += "G1 X" + std::to_string(x).substr(0, 8) + " Y" +
                        std::to_string(y).substr(0, 8) + " Z-1.000\n";
        }
        text += "M30\n";
        file.write(text.data(), static_cast<qint64>(text.size()));
    }
    return path;
}

QString readProgram() {
    QFile file(programPath());
    if (!file.open(QIODevice::ReadOnly))
        std::abort();
    return QString::fromUtf8(file.readAll());
}

std::unique_ptr<sparvel::GCodeEditor> shownEditor() {
    auto editor = std::make_unique<sparvel::GCodeEditor>();
    editor->resize(900, 700);
    editor->show();
    return editor;
}

std::unique_ptr<sparvel::GCodeEditor> loadedEditor() {
    auto editor = shownEditor();
    editor->loadText(readProgram());
    return editor;
}

void OpenAndShow(benchmark::State& state) {
    programPath();
    auto editor = shownEditor();
    for (auto _ : state) {
        editor->loadText(readProgram());
        benchmark::DoNotOptimize(editor->grab());
    }
    state.counters["lines"] = editor->lines();
}
BENCHMARK(OpenAndShow)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same with the file's UTF-8 bytes handed to the editor as they are, as
// the main window opens a program.
void OpenAndShowBytes(benchmark::State& state) {
    programPath();
    auto editor = shownEditor();
    for (auto _ : state) {
        QFile file(programPath());
        if (!file.open(QIODevice::ReadOnly))
            std::abort();
        const QByteArray bytes = file.readAll();
        editor->loadUtf8(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
        benchmark::DoNotOptimize(editor->grab());
    }
    state.counters["lines"] = editor->lines();
}
BENCHMARK(OpenAndShowBytes)->Unit(benchmark::kMillisecond)->Iterations(3);

void ColourWholeDocument(benchmark::State& state) {
    auto editor = loadedEditor();
    int row = 2;
    for (auto _ : state) {
        editor->setStartBlock(row); // recolours from the top
        row = row == 2 ? kLines / 2 : 2;
        benchmark::DoNotOptimize(editor->grab());
    }
}
BENCHMARK(ColourWholeDocument)->Unit(benchmark::kMillisecond)->Iterations(3);

void ScrollAndPaint(benchmark::State& state) {
    auto editor = loadedEditor();
    int line = 0;
    for (auto _ : state) {
        line = (line + 104729) % kLines;
        editor->setFirstVisibleLine(line);
        benchmark::DoNotOptimize(editor->grab());
    }
}
BENCHMARK(ScrollAndPaint)->Unit(benchmark::kMillisecond);

void WheelScroll(benchmark::State& state) {
    auto editor = loadedEditor();
    editor->setFirstVisibleLine(kLines / 3);
    for (auto _ : state) {
        editor->SendScintilla(QsciScintillaBase::SCI_LINESCROLL, 0, 3L);
        benchmark::DoNotOptimize(editor->grab());
    }
}
BENCHMARK(WheelScroll)->Unit(benchmark::kMillisecond);

void ProgramLines(benchmark::State& state) {
    auto editor = loadedEditor();
    for (auto _ : state)
        benchmark::DoNotOptimize(editor->programLines());
}
BENCHMARK(ProgramLines)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
