// SPDX-License-Identifier: MIT
// The window's context menu and shortcuts: saving and copying what a session produced.

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>

#include "atomicfiles.h"
#include "fullprecision.h"
#include "runnercommandline.h"
#include "tform1.h"
#include "wholemapimage.h"

namespace {

// Gives the window its save and copy commands and builds the data each one hands out. A triggered
// action runs its slot, which asks for a target if it needs one, turns window state into bytes or
// text, and passes that to WriteFilesWhole or the clipboard. Save failures travel back as a
// message, where an empty string means success. CreateActions has to run before RefreshActions,
// which uses the command-line action's pointer.
QAction* MakeAction(QWidget* window, const QString& text, const QKeySequence& shortcut) {
    auto* action = new QAction(text, window);
    action->setShortcut(shortcut);
    // With window context the shortcut works whichever child has the focus, as long as this window
    // is active.
    action->setShortcutContext(Qt::WindowShortcut);
    // The parent passed above only owns the action; its shortcut takes effect once the action is
    // added to a widget.
    window->addAction(action);
    return action;
}

// The map files, named as the headless runner names them.
struct TMapFile {
    TMapPanel Panel;
    const char* Name;
};
// SaveMapsPng walks this table in order, so a further panel needs only a further row.
constexpr TMapFile MapFiles[] = {
    {TMapPanel::Lee, "exchange-constants.png"},
    {TMapPanel::Energy, "exchange-energy.png"},
    {TMapPanel::HMin, "spins-hmin.png"},
    {TMapPanel::HMax, "spins-hmax.png"},
};

}  // namespace

// Asks for a file name and saves to it; a failed save shows why.
void TForm1::AskPathAndSave(QWidget* parent, const QString& title, const QString& name,
                            const QString& filter,
                            const std::function<QString(const QString&)>& save) {
    // A cancelled dialog returns an empty path, so nothing is saved and no error appears.
    const QString path = QFileDialog::getSaveFileName(parent, title, name, filter);
    if (!path.isEmpty()) {
        if (const QString problem = save(path); !problem.isEmpty()) {
            ErrorDisplay(problem);
        }
    }
}

void TForm1::CreateActions() {
    SaveLoopAction = MakeAction(this, QStringLiteral("Save loop as CSV..."), QKeySequence::Save);
    SaveWindowAction = MakeAction(this, QStringLiteral("Save window as PNG..."), {});
    SaveMapsAction = MakeAction(this, QStringLiteral("Save maps as PNG..."), {});
    CopyResultsAction = MakeAction(this, QStringLiteral("Copy results"), QKeySequence::Copy);
    CopyCommandLineAction = MakeAction(this, QStringLiteral("Copy as command line"),
                                       QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    connect(SaveLoopAction, &QAction::triggered, this, &TForm1::AskAndSaveLoop);
    connect(SaveWindowAction, &QAction::triggered, this, &TForm1::AskAndSaveWindow);
    connect(SaveMapsAction, &QAction::triggered, this, &TForm1::AskAndSaveMaps);
    connect(CopyResultsAction, &QAction::triggered, this, &TForm1::CopyResults);
    connect(CopyCommandLineAction, &QAction::triggered, this, &TForm1::CopyCommandLine);
    // These are the seven boxes BoxParameters reads; a box added there belongs here too, or the
    // copy action goes stale while the user types.
    for (QLineEdit* box : {Edit1, Edit2, Edit3, Edit4, Edit5, Edit6, Edit10}) {
        connect(box, &QLineEdit::textChanged, this, &TForm1::RefreshActions);
    }
    // textChanged reports only later edits, so the first enabled state and tooltip are set here.
    RefreshActions();
}

// One reason string drives both properties: empty enables the action and previews the command as
// its tooltip, anything else disables it and explains why. The answer also depends on Origin and
// Separator, which the box signals do not cover.
void TForm1::RefreshActions() {
    const QString why = WhyNoCommandLine();
    CopyCommandLineAction->setEnabled(why.isEmpty());
    CopyCommandLineAction->setToolTip(why.isEmpty() ? CommandLineText() : why);
}

// Passes the texts exactly as typed, without parsing them, so the check and the command line both
// work from the same characters.
TRunnerParameters TForm1::BoxParameters() const {
    TRunnerParameters p;
    p.Size = Edit5->text().toStdU32String();
    p.Enhancement = Edit3->text().toStdU32String();
    p.Dilution = Edit1->text().toStdU32String();
    p.Sd = Edit2->text().toStdU32String();
    p.H0 = Edit4->text().toStdU32String();
    p.Hmin = Edit10->text().toStdU32String();
    p.Steps = Edit6->text().toStdU32String();
    // With no recorded seed this becomes 0, so a 0 in the result does not prove that a seed
    // exists.
    p.Seed = Origin.Seed().value_or(0);
    return p;
}

QString TForm1::WhyNoCommandLine() const {
    return QString::fromStdString(Origin.WhyNotRepeatable(BoxParameters(), Separator));
}

// Empty whenever WhyNoCommandLine gives a reason; CopyCommandLine relies on that to tell that
// there is nothing to copy.
QString TForm1::CommandLineText() const {
    if (!WhyNoCommandLine().isEmpty()) {
        return {};
    }
    return QString::fromStdString(RunnerCommandLine(BoxParameters(), Separator));
}

QString TForm1::SaveLoopCsv(const QString& path) const {
    return WriteFilesWhole({{path, QByteArray::fromStdString(LoopCsv(LoopRecord.Points()))}});
}

QByteArray TForm1::WindowPng() {
    // The image starts uninitialised; render paints the window background first by default, then
    // the children, so no pixel keeps stray memory.
    QImage image(size(), QImage::Format_RGB32);
    render(&image);
    return PngBytes(image);
}

QString TForm1::SaveWindowPng(const QString& path) {
    return WriteFilesWhole({{path, WindowPng()}});
}

// Encodes all available maps before writing, and hands them over in one call. Panels without an
// image are skipped: with only Lee and Energy drawn, two files are written and the result is still
// a success.
QString TForm1::SaveMapsPng(const QString& folder) const {
    std::vector<TFileContent> files;
    for (const TMapFile& file : MapFiles) {
        const QImage image = WholeMapImage(WholeMaps.Map(file.Panel), file.Panel);
        if (!image.isNull()) {
            files.push_back(
                {QDir(folder).filePath(QString::fromLatin1(file.Name)), PngBytes(image)});
        }
    }
    if (files.empty()) {
        return QStringLiteral("No lattice map has been drawn yet");
    }
    return WriteFilesWhole(files);
}

// "label<TAB>value" for every read-out written so far, in the order of the boxes on
// the window, with the value's shortest exact text and the regional separator; below
// them, marked as such, the research figures of the last Run.
QString TForm1::ResultsText() const {
    // Captions come from the labels at the moment of the call, and the row order here is the line
    // order of the text.
    const std::pair<TReadout, QString> readouts[] = {
        {TReadout::SurfaceRatio, Label1->text() + QLatin1Char(' ') + Label26->text()},
        {TReadout::ExchangeBiasShift, Label11->text()},
        {TReadout::Coercivity, Label13->text()},
        {TReadout::VerticalShift, Label12->text()},
        {TReadout::UpFractionAtHmin, Label19->text()},
        {TReadout::Magnetization, Label14->text()},
        {TReadout::AppliedField, Label15->text()},
        {TReadout::OpenEnd, Label18->text()},
        {TReadout::DownFractionAtHmax, Label20->text()},
    };
    QString text;
    for (const auto& [box, label] : readouts) {
        // The enum value is the index into ReadoutValues, so the two must stay in step. A read-out
        // without a value gives no line, while a stored 0 does.
        if (const std::optional<long double> value = ReadoutValues[static_cast<std::size_t>(box)]) {
            text += label + QLatin1Char('\t') +
                    QString::fromStdString(ShortestText(*value, Separator)) + QLatin1Char('\n');
        }
    }
    return text + QString::fromStdString(ResearchResultsText(RunResearch.Values(), Separator));
}

void TForm1::AskAndSaveLoop() {
    AskPathAndSave(this, QStringLiteral("Save loop as CSV"), QStringLiteral("loop.csv"),
                   QStringLiteral("CSV (*.csv)"),
                   [this](const QString& path) { return SaveLoopCsv(path); });
}

void TForm1::AskAndSaveWindow() {
    AskPathAndSave(this, QStringLiteral("Save window as PNG"), QStringLiteral("window.png"),
                   QStringLiteral("PNG (*.png)"),
                   [this](const QString& path) { return SaveWindowPng(path); });
}

// Asks for a folder because the file names are fixed by MapFiles; AskPathAndSave handles a single
// path only.
void TForm1::AskAndSaveMaps() {
    const QString folder =
        QFileDialog::getExistingDirectory(this, QStringLiteral("Save maps as PNG into"));
    if (!folder.isEmpty()) {
        if (const QString problem = SaveMapsPng(folder); !problem.isEmpty()) {
            ErrorDisplay(problem);
        }
    }
}

void TForm1::CopyResults() {
    QGuiApplication::clipboard()->setText(ResultsText());
}

void TForm1::CopyCommandLine() {
    const QString line = CommandLineText();
    // Leaves the clipboard's previous content alone when no command line can be given.
    if (!line.isEmpty()) {
        QGuiApplication::clipboard()->setText(line);
    }
}
