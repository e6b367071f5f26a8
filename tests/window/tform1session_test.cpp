// SPDX-License-Identifier: MIT
// The window as a user works with it: input during a command, stopping a run, the
// seed, and what the context menu saves and copies.

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "fullprecision.h"
#include "generalformat.h"
#include "latticepanels.h"
#include "latticestate.h"
#include "loopfigures.h"
#include "programoptions.h"
#include "programstate.h"
#include "researchfigures.h"
#include "textconversion.h"
#include "tform1.h"

namespace {

// Puts a left press and its release at the widget's centre into Qt's event queue and returns at
// once. Nothing reaches the widget until events are processed, which lets a test leave input
// waiting while a command runs. The queue takes ownership of posted events and deletes them, hence
// the plain new.
void PostClick(QWidget* widget) {
    const QPointF local = QRectF(widget->rect()).center();
    const QPointF global = widget->mapToGlobal(local);
    QCoreApplication::postEvent(
        widget, new QMouseEvent(QEvent::MouseButtonPress, local, global, Qt::LeftButton,
                                Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(
        widget, new QMouseEvent(QEvent::MouseButtonRelease, local, global, Qt::LeftButton,
                                Qt::NoButton, Qt::NoModifier));
}

// Queued like PostClick. A line edit inserts the event's text and not its key code, so typing a 7
// needs both Key_7 and "7".
void PostKey(QWidget* widget, int key, const QString& text = {}) {
    QCoreApplication::postEvent(widget, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text));
    QCoreApplication::postEvent(widget,
                                new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, text));
}

// True when the inside of the plot panel is entirely white. The panel starts at (637, 343) and is
// 289 pixels wide and high; copying 287 by 287 from (638, 344) leaves out its one-pixel border,
// which would otherwise count as drawing.
bool PlotIsPlain(const TForm1& form) {
    const QImage plot = form.Surface().copy(638, 344, 287, 287);
    for (int y = 0; y < plot.height(); ++y) {
        for (int x = 0; x < plot.width(); ++x) {
            // The mask drops the alpha byte, so only the colour is compared.
            if ((plot.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) {
                return false;
            }
        }
    }
    return true;
}

// Counts sites at -1 in the lattice that ProgramLattice() returns, not in one handed over by a
// form. Sites are numbered from 1, and n has to be the size of the lattice in use.
int SpinsDown(int n) {
    int count = 0;
    for (int i = 1; i <= n; ++i) {
        for (int j = 1; j <= n; ++j) {
            count += ProgramLattice().Spin(i, j) == -1.0 ? 1 : 0;
        }
    }
    return count;
}

// Skipping empty parts keeps the newline at the end of a file from adding an empty last line. A
// file that cannot be opened gives the same empty list as an empty file.
QStringList ReadLines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
}

// The words a POSIX shell makes of the line, each ended by a NUL from printf.
QStringList ShellWords(const QString& arguments) {
    // The shell's printf repeats its format for each argument, so the arguments a 'b c' come back
    // as "a", NUL, "b c", NUL. Ending words with NUL keeps spaces and newlines inside a word
    // intact. The doubled backslash is for C++; the shell sees \0.
    const std::string command = "printf '%s\\0' " + arguments.toStdString();
    FILE* pipe = popen(command.c_str(), "r");
    std::string out;
    char buffer[256];
    while (std::size_t got = std::fread(buffer, 1, sizeof buffer, pipe)) {
        out.append(buffer, got);
    }
    pclose(pipe);
    QStringList words;
    // Each pass takes the text up to the next NUL and restarts one past it. The explicit length in
    // append above matters here, since the buffer holds NULs that would end a C string.
    for (std::size_t start = 0, end; (end = out.find('\0', start)) != std::string::npos;
         start = end + 1) {
        words << QString::fromStdString(out.substr(start, end - start));
    }
    return words;
}

}  // namespace

// QtTest runs each private slot as a test, with init before it and cleanup after it, so every test
// starts with a new window. Helpers stay outside the slots section, or they would be run as tests
// too.
class TForm1SessionTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TForm1> Form;
    QStringList Errors;
    int SeedsTaken = 0;

    // Replaces the window and the records kept about it. Tests that compare several sessions or
    // cases call it again themselves, because init runs just once per test.
    void FreshForm() {
        Form = std::make_unique<TForm1>();
        // Fixed here so that number texts in the tests do not depend on the locale of the machine.
        Form->SetDecimalSeparator(U'.');
        SeedsTaken = 0;
        // A constant seed makes lattices repeatable, and the counter shows how often a seed was
        // asked for. A test that installs another SeedClock also gives up the counting.
        Form->SeedClock = [this] {
            ++SeedsTaken;
            return 12345u;
        };
        Errors.clear();
        // Messages are collected in Errors, so a test can compare them and does not wait for
        // someone to close a dialog.
        Form->ErrorDisplay = [this](const QString& message) { Errors << message; };
        Form->show();
    }

    // Makes the exchange constants, then the fields, then runs the loop. click() calls the
    // handlers directly, so each command has finished when the next begins. QVERIFY returns from
    // this helper only: a failure is recorded, but the calling test carries on with its next
    // statement.
    void PrepareAndRun() {
        Form->Button1->click();
        Form->Button2->click();
        Form->Button3->click();
        QVERIFY(Errors.isEmpty());
    }

    // Posts the event to the window once the magnetization first shows negative,
    // i.e. in the middle of a long run.
    void PostWhenMagnetizationTurns(QEvent* event) {
        // The connection outlives this call, so the flag is shared with the lambda. It also
        // outlives the first post: the queue owns the event after that, and posting the same
        // pointer again would have it deleted twice. Later runs on the same form therefore get no
        // second event.
        auto posted = std::make_shared<bool>(false);
        connect(Form->MaskEdit2, &QLineEdit::textChanged, Form.get(),
                [this, event, posted](const QString& text) {
                    if (!*posted && text.startsWith('-')) {
                        *posted = true;
                        QCoreApplication::postEvent(Form.get(), event);
                    }
                });
    }

    // Only prepares the run. The caller clicks Button3 itself, after hooking up the event that is
    // to arrive during it.
    void MakeLongRun() {
        Form->Edit5->setText("60");
        // A hundred thousand steps a branch: long enough for live repaints to look at input.
        Form->Edit6->setText("200000");
        Form->Button1->click();
        Form->Button2->click();
    }

private slots:
    void init() { FreshForm(); }
    void cleanup() { Form.reset(); }

    // Clicks on Clear and on the exchange command and keys typed into a box: acted on
    // when they arrive while the window is idle, dropped when a command runs.
    void inputQueuedDuringACommandIsDropped() {
        PrepareAndRun();
        // Clear comes first and the exchange command last, with two typed digits between. The
        // cursor is moved immediately, not through the queue; position 3 is the end of "300", so
        // digits that get through give "30077".
        const auto postInput = [this] {
            PostClick(Form->Button5);
            Form->Edit6->setCursorPosition(3);
            PostKey(Form->Edit6, Qt::Key_7, "7");
            PostKey(Form->Edit6, Qt::Key_7, "7");
            PostClick(Form->Button1);
        };
        // The exchange command in PrepareAndRun has already taken a seed; from here on the count
        // belongs to the queued click on Button1 alone.
        SeedsTaken = 0;
        postInput();
        Form->Button3->click();
        // Delivers whatever the command left in the queue. Without this the checks below would
        // pass merely because the input was still waiting.
        QCoreApplication::processEvents();
        QVERIFY(!PlotIsPlain(*Form));
        QCOMPARE(Form->Edit6->text(), QStringLiteral("300"));
        QCOMPARE(SeedsTaken, 0);
        QVERIFY(Errors.isEmpty());

        // The same input with no command running. It shows that these events do take effect when
        // delivered, so their lack of effect above comes from being dropped.
        postInput();
        QCoreApplication::processEvents();
        QVERIFY(PlotIsPlain(*Form));
        QCOMPARE(Form->Edit6->text(), QStringLiteral("30077"));
        QCOMPARE(SeedsTaken, 1);
    }

    void escapeStopsARunWhereItIs() {
        MakeLongRun();
        // Must be set up before the click on Button3, which returns only when the run has ended.
        PostWhenMagnetizationTurns(new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        Form->Button3->click();
        QVERIFY(Errors.isEmpty());
        QVERIFY(Form->isVisible());
        // Stopped before its end: no open end written, spins not set back to +1.
        QCOMPARE(Form->MaskEdit6->text(), QString(5, ' '));
        // The event was posted when the magnetization turned negative, so some spins were at -1 by
        // then, and the stop leaves them there.
        QVERIFY(SpinsDown(60) > 0);
        QVERIFY(!PlotIsPlain(*Form));
        QVERIFY(Form->ProgressBar1->value() < 100);
        QVERIFY(!Form->CopyCommandLineAction->isEnabled());
        QCOMPARE(Form->WhyNoCommandLine(),
                 QStringLiteral("A Run stopped midway and left the spins as they were"));

        // The window goes on: the next run completes.
        Form->Edit6->setText("300");
        // The hook from the first run is still connected, but its flag is set, so this run gets no
        // Escape.
        Form->Button3->click();
        QVERIFY(Errors.isEmpty());
        QCOMPARE(Form->ProgressBar1->value(), 100);
        // A completed run puts the spins back to +1, in contrast to the stopped one above.
        QCOMPARE(SpinsDown(60), 0);
    }

    void closingStopsARunAndThenCloses() {
        MakeLongRun();
        PostWhenMagnetizationTurns(new QCloseEvent);
        Form->Button3->click();
        QVERIFY(Errors.isEmpty());
        QCOMPARE(Form->MaskEdit6->text(), QString(5, ' '));
        QVERIFY(SpinsDown(60) > 0);
        // No events are processed after the click, so the window must already be closed when the
        // run's click returns. Closing hides the form without deleting it, as the unique_ptr owns
        // it; that is why its boxes can still be read.
        QVERIFY(!Form->isVisible());
    }

    void enterPressesTheFocusedButton() {
        for (const int key : {Qt::Key_Return, Qt::Key_Enter}) {
            // Draws the plot anew for each key, so that a plain plot afterwards can only come from
            // that key press. Return is the main key and Enter the keypad one, which is why only
            // the latter carries the keypad modifier.
            PrepareAndRun();
            Form->Button5->setFocus();
            QTest::keyClick(Form->Button5, static_cast<Qt::Key>(key),
                            key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
            QVERIFY(PlotIsPlain(*Form));
        }
        // In a box Enter does nothing.
        PrepareAndRun();
        Form->Edit6->setFocus();
        QTest::keyClick(Form->Edit6, Qt::Key_Return);
        QVERIFY(!PlotIsPlain(*Form));
    }

    // Both limits zero: the frame draws its field axis, then fails.
    void zeroLimitsStopAtTheFrameAfterItsAxis() {
        Form->Edit4->setText("0");
        Form->Edit10->setText("0");
        // No lattice command has run in this window; the run fails while drawing the frame, before
        // it could matter.
        Form->Button3->click();
        QCOMPARE(Errors, QStringList{"Invalid floating point operation."});
        // Row 487 is the middle of the plot's inside, 344 + 143, where the horizontal field axis
        // lies. A black pixel there shows that the axis was drawn before the error.
        QCOMPARE(Form->Surface().pixel(700, 487) & 0xFFFFFF, 0u);
    }

    // The session's LEE clicks take S, S + 2654435769, ... (modulo 2^32), the seeds of
    // the runner's realizations: the same seed repeats a whole session, picture and
    // figures, and another seed does not.
    void seedOptionRepeatsASession() {
        // Plays two full rounds in a new window and returns their pictures and texts. Each round
        // adds two texts, the results and then label2's tooltip, so shown[3] is the tooltip of the
        // second round.
        const auto session = [this](std::uint32_t seed) {
            FreshForm();
            // Replaces the constant clock of FreshForm, which would give both rounds the same
            // seed.
            Form->SeedClock = SeedSequence(seed);
            QStringList shown;
            std::vector<QImage> surfaces;
            for (int k = 0; k < 2; ++k) {
                PrepareAndRun();
                // A deep copy, so the next round's drawing cannot alter the picture kept from this
                // one.
                surfaces.push_back(Form->Surface().copy());
                shown << Form->ResultsText() << Form->label2->toolTip();
            }
            return std::make_pair(surfaces, shown);
        };
        const auto first = session(4000000000u);
        // "Copy as command line" repeats the lattice of the last click: realization 0 of
        // its own seed.
        QVERIFY(Form->CommandLineText().endsWith(" --seed=2359468473"));
        // The expected seed is the second of the sequence: 4000000000 + 2654435769 = 6654435769,
        // less 2^32 = 4294967296, is 2359468473.
        const auto again = session(4000000000u);
        QCOMPARE(again.second, first.second);
        QVERIFY(again.first == first.first);
        QVERIFY(first.second[3].endsWith(": 2359468473"));
        QCOMPARE(Form->Label23->toolTip(), first.second[3]);
        // Guards against a sequence that gives the same seed twice, which the repeat comparison
        // above would not notice.
        QVERIFY(first.first[0] != first.first[1]);
        const auto other = session(7);
        QVERIFY(other.first[0] != first.first[0]);
    }

    // Every point of every run since Clear, at full precision.
    void loopCsvHoldsEveryPointSinceClear() {
        PrepareAndRun();
        // A second run on the same lattice, without Clear, so the file should hold runs 0 and 1.
        Form->Button3->click();
        QTemporaryDir dir;
        const QString path = dir.filePath("loop.csv");
        // The save methods return an error message; an empty string means success.
        QCOMPARE(Form->SaveLoopCsv(path), QString());
        const QStringList lines = ReadLines(path);
        QCOMPARE(lines.front(), QStringLiteral("run,branch,step,field,magnetization"));
        QStringList runs[2];
        for (const QString& line : lines.mid(1)) {
            const QStringList f = line.split(',');
            QCOMPARE(f.size(), 5);
            const int run = f[0].toInt();
            QVERIFY(run == 0 || run == 1);
            // The run number is cut off so that the rows of both runs can be compared directly.
            runs[run] << f.mid(1).join(',');
            // N = 20: the magnetization is a whole number of 400ths.
            const double m = f[4].toDouble();
            QCOMPARE(m * 400, std::nearbyint(m * 400));
        }
        // Equal loops also show that the first run left the lattice as it found it.
        QCOMPARE(runs[0], runs[1]);
        // 300 steps: from 3 down to -3 by 0.04, then back up.
        QCOMPARE(runs[0].front(), QStringLiteral("down,0,3,1"));
        // Row 150 is the last of the down branch, its points being numbered 0 to 150. The up
        // branch starts at the same field, -3, with the magnetization reached there, which is the
        // fourth part of that row.
        QVERIFY(runs[0].contains(QStringLiteral("up,0,-3,") + runs[0][150].section(',', 3)));
        // Any value above the first field, 3, lets the first row pass the falling-field check.
        double previous = 4;
        int downSteps = 0;
        for (const QString& row : runs[0]) {
            const QStringList f = row.split(',');
            if (f[0] == "down") {
                QCOMPARE(f[1].toInt(), downSteps++);
                QVERIFY(f[2].toDouble() < previous);
                previous = f[2].toDouble();
            }
        }
        // 300 steps are 150 a branch, and a branch has one point more than it has steps: 151, and
        // 302 for both.
        QCOMPARE(downSteps, 151);
        QCOMPARE(runs[0].size(), 302);

        Form->Button5->click();
        QCOMPARE(Form->SaveLoopCsv(path), QString());
        // After Clear the save still succeeds and writes the header alone.
        QCOMPARE(ReadLines(path), QStringList{"run,branch,step,field,magnetization"});
    }

    void windowPngShowsTheSurfaceAndTheControls() {
        PrepareAndRun();
        QTemporaryDir dir;
        const QString path = dir.filePath("window.png");
        QCOMPARE(Form->SaveWindowPng(path), QString());
        const QImage saved(path);
        QCOMPARE(saved.size(), Form->size());
        // The map panels and the plot, where no control stands, are the surface itself.
        for (const QRect panel :
             {QRect(21, 20, 289, 289), QRect(317, 343, 289, 289), QRect(637, 343, 289, 289)}) {
            // Both sides are brought to one pixel format, so that colours are compared and not the
            // way the PNG stored them.
            QCOMPARE(saved.convertToFormat(QImage::Format_RGB32).copy(panel),
                     Form->Surface().convertToFormat(QImage::Format_RGB32).copy(panel));
        }
        // The Run button's face is in the picture, not the surface beneath it.
        const QRect run = Form->Button3->geometry();
        QVERIFY(saved.copy(run) != Form->Surface().copy(run));
        // The folder "missing" was not created, so the save has to return a message.
        QVERIFY(!QFile::exists(dir.filePath("missing/window.png")) &&
                !Form->SaveWindowPng(dir.filePath("missing/window.png")).isEmpty());
    }

    // One pixel per site, coloured as the site's cell on its panel.
    void mapsPngHaveOnePixelPerSiteInThePanelsColours() {
        Form->Edit5->setText("90");
        PrepareAndRun();
        QTemporaryDir dir;
        QCOMPARE(Form->SaveMapsPng(dir.path()), QString());
        const std::pair<TMapPanel, const char*> maps[] = {
            {TMapPanel::Lee, "exchange-constants.png"},
            {TMapPanel::Energy, "exchange-energy.png"},
            {TMapPanel::HMin, "spins-hmin.png"},
            {TMapPanel::HMax, "spins-hmax.png"}};
        for (const auto& [panel, name] : maps) {
            const QImage map(dir.filePath(name));
            QCOMPARE(map.size(), QSize(90, 90));
            // The file covers all 90 by 90 sites, while colours are compared for sites 1 to 70
            // each way. The result of CellRect is dereferenced, so every site in these bounds must
            // have a cell on each of the four panels.
            for (int i = 1; i <= 70; ++i) {
                for (int j = 1; j <= 70; ++j) {
                    const TPixelRect cell = *CellRect(panel, i, j);
                    // Sites count from 1 and pixels from 0, with i as the column and j as the row.
                    // The surface is sampled two pixels in from the cell's top left corner.
                    QCOMPARE(map.pixel(i - 1, j - 1) & 0xFFFFFF,
                             Form->Surface().pixel(cell.Left + 2, cell.Top + 2) & 0xFFFFFF);
                }
            }
        }
    }

    // A map that cannot be written takes the ones already written with it.
    void failedMapsSaveLeavesNothing() {
        PrepareAndRun();
        QTemporaryDir dir;
        // A directory with the name of one of the maps makes writing that file fail. The check
        // below lists files only, so the directory itself is not counted.
        QVERIFY(QDir(dir.path()).mkdir("spins-hmin.png"));
        QVERIFY(!Form->SaveMapsPng(dir.path()).isEmpty());
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());
        FreshForm();
        // The blocking directory is still there, yet the message is about the missing map: that
        // check comes before any writing.
        QCOMPARE(Form->SaveMapsPng(dir.path()),
                 QStringLiteral("No lattice map has been drawn yet"));
    }

    // Each line's value is the read-out's full value: the box shows its general
    // format cut to five, and the tooltip shows it whole.
    void copiedResultsAreTheReadoutsAtFullPrecision() {
        Form->SetDecimalSeparator(U',');
        // Typed with a comma to match the separator set above.
        Form->Edit1->setText("0,04");
        PrepareAndRun();
        const QStringList lines = Form->ResultsText().split('\n', Qt::SkipEmptyParts);
        const std::pair<QString, QLineEdit*> boxes[] = {
            {"Surface Ratio of Dilution", Form->MaskEdit10},
            {"Coercivity", Form->MaskEdit4},
            {"Magnetization", Form->MaskEdit2},
            {"Applied Field", Form->MaskEdit1},
            {"Open End", Form->MaskEdit6},
            {"-1 spins at H_max", Form->MaskEdit8}};
        for (const auto& [label, box] : boxes) {
            // Anchoring the label between the line start and the tab makes it match as a whole;
            // escaping keeps its characters literal.
            const QStringList line =
                lines.filter(QRegularExpression("^" + QRegularExpression::escape(label) + "\t"));
            QCOMPARE(line.size(), 1);
            const QString value = line[0].section('\t', 1);
            QCOMPARE(box->toolTip(), value);
            const long double read = ReadRealText(value.toStdU32String(), U',');
            // Takes the copied text back to a number and through the box's own formatting, so a
            // copied value that had lost digits the box shows would fail.
            QCOMPARE(QString::fromStdU32String(FitReadout(FormatGeneral(read, U','))), box->text());
        }
    }

    // Below the read-outs, and marked as such, the research figures of the last Run: its
    // loop's figures by figures/'s definitions, the domains at both branch ends. The
    // read-outs' lines are those of the boxes, and a stopped Run has no loop area.
    void copiedResultsEndWithTheResearchFiguresOfTheLastRun() {
        Form->SetDecimalSeparator(U',');
        Form->Edit1->setText("0,04");
        PrepareAndRun();
        const QStringList lines = Form->ResultsText().split('\n', Qt::SkipEmptyParts);
        // This indexOf needs the expression to match the entire line, hence the closing .* for the
        // rest of the heading.
        const qsizetype heading =
            lines.indexOf(QRegularExpression("Research figures of the last Run.*"));
        QVERIFY(heading > 0);  // the read-outs first
        for (qsizetype k = 0; k < heading; ++k) {
            QVERIFY(!lines[k].startsWith("hc_"));
        }
        QTemporaryDir dir;
        QCOMPARE(Form->SaveLoopCsv(dir.filePath("loop.csv")), QString());
        std::vector<TLoopPoint> down, up;
        // The expected figures are computed from the saved loop. Only one run has been made since
        // the window opened, so the run column can be ignored; branch, field and magnetization are
        // parts 1, 3 and 4.
        for (const QString& line : ReadLines(dir.filePath("loop.csv")).mid(1)) {
            const QStringList f = line.split(',');
            (f[1] == "down" ? down : up).push_back({f[3].toDouble(), f[4].toDouble()});
        }
        const TResearchValues expected = LoopFigureValues(ComputeLoopFigures(down, up, true));
        QStringList expectedLines;
        for (int f = 0; f < LoopFigureCount; ++f) {
            // A figure without a value gets no line in the copied text.
            if (expected[f]) {
                QString value = QString::fromStdString(ShortestText(*expected[f]));
                value.replace('.', ',');
                expectedLines << QString(ResearchFigureKeys[f]) + '\t' + value;
            }
        }
        // Keeps the comparison below from passing on a short or empty list.
        QVERIFY(expectedLines.size() >= 6);
        QCOMPARE(lines.mid(heading + 1, expectedLines.size()), expectedLines);
        QStringList domainKeys;
        // Takes everything that is left, so an extra line at the end would fail as well.
        for (const QString& line : lines.mid(heading + 1 + expectedLines.size())) {
            domainKeys << line.section('\t', 0, 0);
        }
        QCOMPARE(domainKeys,
                 QStringList({"domains_hmin", "mean_domain_size_hmin", "largest_domain_hmin",
                              "domains_hmax", "mean_domain_size_hmax", "largest_domain_hmax"}));

        // A Run stopped midway: the figures of its points, without the area.
        PostWhenMagnetizationTurns(new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        // The hook was connected after the first run had finished, so it acts on this one. The
        // higher step count leaves time for Escape to be seen midway.
        Form->Edit6->setText("30000");
        Form->Button3->click();
        const QString stopped = Form->ResultsText();
        // The magnetization had crossed zero on the way down before the stop, so this figure
        // exists. The newline and tab around each key make sure the whole key is matched.
        QVERIFY(stopped.contains("\nhc_down\t"));
        QVERIFY(!stopped.contains("\nloop_area\t"));
        QVERIFY(!stopped.contains("\ndomains_hmax\t"));
    }

    // The command line, split by a real shell and read by the window's rules, gives
    // the values the boxes give, whatever the texts hold.
    void commandLineCarriesTheBoxValues() {
        Form->SetDecimalSeparator(U',');
        // The box texts use forms that a number may take here: surrounding spaces, an exponent, a
        // plus sign, a separator with no digits after it, and $ for hexadecimal, where $1E is 30.
        Form->Edit1->setText(" 0,05 ");
        Form->Edit2->setText("1,5e0");
        Form->Edit3->setText("+7");
        Form->Edit4->setText("2,");
        Form->Edit10->setText("-2");
        Form->Edit5->setText(" $1E");
        Form->Edit6->setText("100");
        Form->Button1->click();
        Form->Button2->click();
        QVERIFY(Errors.isEmpty());
        QVERIFY(Form->CopyCommandLineAction->isEnabled());
        const QString line = Form->CommandLineText();
        QVERIFY(line.startsWith("exchange-bias-run "));
        // Drops the program name and leaves only the arguments to the shell.
        const QStringList words = ShellWords(line.section(' ', 1));
        const std::pair<QString, TParameter> reals[] = {
            {"--enhancement", TParameter::EnhancementConstant},
            {"--dilution", TParameter::DilutionLevel},
            {"--sd", TParameter::StandardDeviation},
            {"--h0", TParameter::InitialField},
            {"--hmin", TParameter::MinimumField}};
        // Five real options plus size, steps and seed.
        QCOMPARE(words.size(), 8);
        for (const auto& [option, box] : reals) {
            const QStringList hit = words.filter(QRegularExpression("^" + option + "="));
            QCOMPARE(hit.size(), 1);
            // The command line is read with a point whatever separator the window uses, while
            // ReadReal reads the box with its comma. Both must give the same double.
            QCOMPARE(
                static_cast<double>(ReadRealText(hit[0].section('=', 1).toStdU32String(), U'.')),
                static_cast<double>(Form->ReadReal(box)));
        }
        QCOMPARE(ReadIntegerText(words.filter("--size=")[0].section('=', 1).toStdU32String()), 30);
        QCOMPARE(words.filter("--steps=")[0], QStringLiteral("--steps=100"));
        QCOMPARE(words.filter("--seed=")[0], QStringLiteral("--seed=12345"));
    }

    void commandLineIsOfferedOnlyForOneExchangeAndOneFieldCommand() {
        // Steps act on a new window. Why is the exact reason expected for refusing a command line;
        // an empty one means it is offered.
        struct TCase {
            const char* Name;
            std::function<void(TForm1&)> Steps;
            QString Why;
        };
        const auto lee = [](TForm1& f) { f.Button1->click(); };
        const auto qrf = [](TForm1& f) { f.Button2->click(); };
        const TCase cases[] = {
            {"nothing yet", [](TForm1&) {},
             "The lattice did not come from a completed \"Run LEE Constants\""},
            {"exchange only", lee, "\"Run QRF Fields\" has not run since \"Run LEE Constants\""},
            {"two field commands",
             [&](TForm1& f) {
                 lee(f);
                 qrf(f);
                 qrf(f);
             },
             "\"Run QRF Fields\" did not run exactly once, and completely, since \"Run LEE "
             "Constants\""},
            {"dilution changed after",
             [&](TForm1& f) {
                 lee(f);
                 qrf(f);
                 f.Edit1->setText("0.05");
             },
             "Dilution Level changed since the lattice was made"},
            {"failed exchange command",
             [&](TForm1& f) {
                 // The first exchange command succeeds and the second fails on the "x". The valid
                 // text is put back at the end, so the refusal must come from the failed command
                 // and not from what the box holds.
                 lee(f);
                 f.Edit3->setText("x");
                 lee(f);
                 qrf(f);
                 f.Edit3->setText("10");
             },
             "The lattice did not come from a completed \"Run LEE Constants\""},
            {"bad run text",
             [&](TForm1& f) {
                 lee(f);
                 qrf(f);
                 f.Edit4->setText("3 x");
             },
             "'3 x' in Init. Mag. Field is not a number"},
            {"runs and a new field limit",
             [&](TForm1& f) {
                 // Repeated runs and a changed field limit do not stand in the way, unlike a
                 // repeated field command or a dilution changed after the lattice was made.
                 lee(f);
                 qrf(f);
                 f.Button3->click();
                 f.Edit4->setText("2");
                 f.Button3->click();
             },
             ""},
        };
        for (const TCase& c : cases) {
            FreshForm();
            c.Steps(*Form);
            QCOMPARE(Form->WhyNoCommandLine(), c.Why);
            QCOMPARE(Form->CopyCommandLineAction->isEnabled(), c.Why.isEmpty());
            // The action's tooltip shows either the command line it would copy or the reason it is
            // disabled.
            QCOMPARE(Form->CopyCommandLineAction->toolTip(),
                     c.Why.isEmpty() ? Form->CommandLineText() : c.Why);
        }
    }
};

int main(int argc, char* argv[]) {
    // Has to happen before QApplication is constructed, since that is when Qt chooses its platform
    // plugin. With "offscreen" the tests need no display; a value already set in the environment
    // is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    TForm1SessionTest test;
    // The result of qExec becomes the exit code, zero when all tests pass.
    return QTest::qExec(&test, argc, argv);
}

#include "tform1session_test.moc"
