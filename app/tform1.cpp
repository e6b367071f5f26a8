// SPDX-License-Identifier: MIT
#include "tform1.h"

#include <QAction>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QPaintEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include <algorithm>
#include <optional>

#include "checkedarith.h"
#include "commandinputfilter.h"
#include "commands.h"
#include "fullprecision.h"
#include "generalformat.h"
#include "hysteresiscommand.h"
#include "latticepanels.h"
#include "latticestate.h"
#include "loopplot.h"
#include "panelsurface.h"
#include "programstate.h"
#include "textconversion.h"
#include "uniformgenerator.h"

namespace {

const QString Caption = QStringLiteral("Exchange bias simulation - Random-Field Ising Model") +
                        QString(87, QLatin1Char(' ')) +
                        QStringLiteral("ver_for_VORN_2-dim_cond_100_no_Gauss");
const QString Credit = QStringLiteral("Random-field Ising model of exchange bias");
const QString ErrorTitle = QStringLiteral("Exchange Bias");

// The outer size includes the frame and the title bar. Until the window system
// reports its frame, the client area is sized for a typical one: a title bar and
// no side borders.
constexpr QSize OuterSize(1000, 746);
constexpr QPoint OuterPosition(64, 177);
// Order is left, top, right, bottom, so the first client size is 1000 x (746 - 30) = 1000 x 716.
// FitOuterSize() corrects it once a real frame is known.
constexpr QMargins EstimatedFrame(0, 30, 0, 0);

constexpr QSize BoxSize(73, 21);
// Stand-ins for the narrow window face; the condensed cut keeps the labels apart.
const QStringList FontFamilies = {QStringLiteral("DejaVu Sans Condensed"),
                                  QStringLiteral("DejaVu Sans")};
// The font sizes are in pixels, not points, because the controls stand at fixed pixel positions;
// point sizes would grow with the screen's resolution and run labels into each other.
constexpr int WindowFontPixels = 11;
constexpr int TitleFontPixels = 13;
constexpr int ButtonFontPixels = 15;

// A repaint during a command at most this often, so that a long run shows its
// progress without spending its time on drawing. Read-out texts, panel wipes and the
// progress bar written in between are shown by that repaint.
constexpr qint64 LiveRepaintMilliseconds = 33;

const QColor Red(255, 0, 0);
const QColor Blue(0, 0, 255);
const QColor Yellow(255, 255, 0);
const QColor Black(0, 0, 0);
const QColor Grey(128, 128, 128);
const QColor Silver(192, 192, 192);
const QColor InactiveBorder(244, 247, 252);

QFont WindowFont() {
    QFont font;
    font.setFamilies(FontFamilies);
    font.setPixelSize(WindowFontPixels);
    return font;
}

// Starts from WindowFont() so that the family list stays the same and just size and weight differ.
QFont FontOfPixels(int pixels, bool bold) {
    QFont font = WindowFont();
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// Changes one role in a copy of the widget's palette and sets it back, so a second call for
// another role keeps the first colour, as the credit line needs.
void SetRoleColour(QWidget* widget, QPalette::ColorRole role, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(role, colour);
    widget->setPalette(palette);
}

// Matches exactly one character. Keys without text, such as the arrows, and control characters
// such as Backspace do not match, so the typing filter leaves them alone.
bool IsReadoutCharacter(const QString& typed) {
    static const QRegularExpression allowed(QStringLiteral("^[0-9 +\\-]$"));
    return allowed.match(typed).hasMatch();
}

// A full read-out box takes a typed character in place of the one after the cursor,
// as the blanks of its five places are only placeholders.
class TOverwriteTyping : public QObject {
public:
    using QObject::QObject;

protected:
    // Selects the character after the cursor and then lets the box handle the key itself, which
    // replaces the selection. With "  12 " and the cursor at 2, typing 7 selects the "1" and gives
    // "  72 "; without the selection the length limit would refuse the 7.
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* box = qobject_cast<QLineEdit*>(watched);
        // A selection made by the user is replaced by typing anyway, and at the end of the text
        // there is no character to replace, so both cases pass through unchanged.
        if (box && event->type() == QEvent::KeyPress && !box->hasSelectedText() &&
            box->text().size() >= box->maxLength() && box->cursorPosition() < box->maxLength() &&
            IsReadoutCharacter(static_cast<QKeyEvent*>(event)->text())) {
            box->setSelection(box->cursorPosition(), 1);
        }
        return QObject::eventFilter(watched, event);
    }
};

QLineEdit* MakeEdit(QWidget* parent, int x, int y, const QString& text) {
    auto* box = new QLineEdit(text, parent);
    box->setGeometry(QRect(QPoint(x, y), BoxSize));
    return box;
}

// A read-out box: five characters. Typing accepts only digits, blanks, "+" and "-";
// the program's own texts ("1E-5", "0,042") are set as they are.
QLineEdit* MakeReadout(QWidget* parent, int x, int y) {
    // The five blanks fill the box from the start, so the overwriting filter applies to the first
    // typed character too.
    auto* box = MakeEdit(parent, x, y, QString(5, QLatin1Char(' ')));
    box->setMaxLength(5);
    // The validator and the event filter are children of the box and are deleted with it.
    box->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9 +\\-]{0,5}")), box));
    box->installEventFilter(new TOverwriteTyping(box));
    return box;
}

// The font is set before adjustSize(), which measures the text with the label's current font; the
// other order would cut off or pad the bold titles.
QLabel* MakeLabel(QWidget* parent, int x, int y, const QString& text, const QColor& colour,
                  const QFont& font) {
    auto* label = new QLabel(text, parent);
    label->setFont(font);
    SetRoleColour(label, QPalette::WindowText, colour);
    label->move(x, y);
    label->adjustSize();
    return label;
}

// A legend caption: window font on silver, as large as its text.
QLabel* MakeStaticText(QWidget* parent, int x, int y, const QString& text) {
    // No font is set here: the label inherits the one of its parent, so the parent's font has to
    // be in place before adjustSize() measures the text.
    auto* label = new QLabel(text, parent);
    label->setAutoFillBackground(true);
    SetRoleColour(label, QPalette::Window, Silver);
    label->move(x, y);
    label->adjustSize();
    return label;
}

QPushButton* MakeButton(QWidget* parent, QRect geometry, const QString& caption) {
    auto* button = new QPushButton(caption, parent);
    button->setGeometry(geometry);
    // A default button would take Enter itself; keyPressEvent() relies on the key reaching the
    // window instead.
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

// Takes the first code point of the locale's decimal point, and "." when the locale reports an
// empty one.
char32_t SystemDecimalSeparator() {
    const std::u32string point = QLocale::system().decimalPoint().toStdU32String();
    return point.empty() ? U'.' : point.front();
}

// Blocks until the message is dismissed, with an event loop of its own, so it has to run after the
// command's input filter is gone.
void ShowErrorBox(QWidget* parent, const QString& message) {
    QMessageBox box(QMessageBox::Critical, ErrorTitle, message, QMessageBox::Ok, parent);
    box.exec();
}

}  // namespace

// The order of the steps matters: font and palette come before the controls and panels that take
// them over, the surface before the plot that is built on it, and the controls before the tab
// order that links them.
TForm1::TForm1(QWidget* parent)
    : QWidget(parent),
      SeedClock(MillisecondsOfDayUtc),
      ErrorDisplay([this](const QString& message) { ShowErrorBox(this, message); }),
      Separator(SystemDecimalSeparator()) {
    setWindowTitle(Caption);
    setFont(WindowFont());
    // The window's background becomes the button colour, the same colour the surface is filled
    // with below. Panels and the area beyond the surface are later painted with the Window role,
    // so the two have to agree.
    SetRoleColour(this, QPalette::Window, palette().color(QPalette::Button));
    move(OuterPosition);
    resize(OuterSize.shrunkBy(EstimatedFrame));

    // The surface covers the largest client area the window has at its design size.
    SurfaceImage =
        MakeSurface(OuterSize.width(), OuterSize.height(), palette().color(QPalette::Button).rgb());
    Plot = std::make_unique<TLoopPlot>(SurfaceImage, WindowFont());

    CreateControls();
    CreateActions();
    SetTabOrder();
    DrawPanelsAndLegends();
}

// Defined here because the header just declares TLoopPlot, and the unique_ptr needs the complete
// type to delete it.
TForm1::~TForm1() = default;

// Every control is created with the window as its parent, which deletes it; the member pointers do
// not own anything. Positions are pixels of the client area and line up with the panels drawn on
// the surface.
void TForm1::CreateControls() {
    const QFont bold = FontOfPixels(WindowFontPixels, true);
    const QFont regular = WindowFont();
    const QFont title = FontOfPixels(TitleFontPixels, true);

    Edit3 = MakeEdit(this, 632, 8, QStringLiteral("10"));
    // The initial texts are written with the regional separator, so that they convert.
    const QString point = QString::fromStdU32String(std::u32string(1, Separator));
    // Gives "0.04" or "0,04", depending on Separator, which ReadReal() also passes to the
    // conversion.
    Edit1 = MakeEdit(this, 808, 8, QStringLiteral("0") + point + QStringLiteral("04"));
    Edit2 = MakeEdit(this, 808, 88, QStringLiteral("2"));
    Edit4 = MakeEdit(this, 632, 192, QStringLiteral("3"));
    Edit10 = MakeEdit(this, 720, 192, QStringLiteral("-3"));
    Edit5 = MakeEdit(this, 808, 192, QStringLiteral("20"));
    Edit6 = MakeEdit(this, 896, 192, QStringLiteral("300"));

    Label8 = MakeLabel(this, 617, 11, QStringLiteral("J= "), Red, bold);
    Label9 = MakeLabel(this, 610, 32, QStringLiteral("Enhancement Constant"), Red, bold);
    Label3 = MakeLabel(this, 801, 32, QStringLiteral("Dilution Level"), Red, bold);
    Label7 = MakeLabel(this, 744, 110, QStringLiteral("Stardard Deviation (SD)"), Yellow, bold);
    Label10 = MakeLabel(this, 634, 216, QStringLiteral("Init. Mag. Field"), Blue, regular);
    Label17 = MakeLabel(this, 721, 216, QStringLiteral("Min. Mag. Field"), Blue, regular);
    Label24 = MakeLabel(this, 802, 216, QStringLiteral("Str. Dim. <= 300"), Blue, regular);
    Label25 = MakeLabel(this, 894, 216, QStringLiteral("Number of Steps"), Blue, regular);

    MaskEdit10 = MakeReadout(this, 888, 8);
    MaskEdit3 = MakeReadout(this, 632, 238);
    MaskEdit4 = MakeReadout(this, 720, 238);
    MaskEdit5 = MakeReadout(this, 808, 238);
    MaskEdit7 = MakeReadout(this, 896, 238);
    MaskEdit2 = MakeReadout(this, 632, 280);
    MaskEdit1 = MakeReadout(this, 720, 280);
    MaskEdit6 = MakeReadout(this, 808, 280);
    MaskEdit8 = MakeReadout(this, 896, 278);

    Label1 = MakeLabel(this, 889, 32, QStringLiteral("Surface Ratio"), Red, bold);
    Label26 = MakeLabel(this, 889, 44, QStringLiteral("of Dilution"), Red, bold);
    Label11 = MakeLabel(this, 643, 260, QStringLiteral("E-B Shift"), Blue, bold);
    Label13 = MakeLabel(this, 728, 260, QStringLiteral("Coercivity"), Blue, bold);
    Label12 = MakeLabel(this, 808, 260, QStringLiteral("Vertical Shift"), Blue, bold);
    Label19 = MakeLabel(this, 896, 260, QStringLiteral("+1 spins at H_min."), Blue, bold);
    Label14 = MakeLabel(this, 628, 304, QStringLiteral("Magnetization"), Blue, bold);
    Label15 = MakeLabel(this, 721, 304, QStringLiteral("Applied Field"), Blue, bold);
    Label18 = MakeLabel(this, 809, 304, QStringLiteral("Open End"), Blue, bold);
    Label20 = MakeLabel(this, 896, 300, QStringLiteral("-1 spins at H_max"), Blue, bold);

    Button1 = MakeButton(this, {720, 48, 161, 30}, QStringLiteral("Run LEE Constants"));
    Button2 = MakeButton(this, {720, 128, 161, 33}, QStringLiteral("Run QRF Fields"));
    Button3 = MakeButton(this, {640, 656, 97, 33}, QStringLiteral("Run"));
    Button5 = MakeButton(this, {752, 656, 81, 33}, QStringLiteral("Clear"));
    Button4 = MakeButton(this, {848, 656, 81, 33}, QStringLiteral("Exit"));
    const QFont buttonFont = FontOfPixels(ButtonFontPixels, false);
    // These three get the larger font; Button1 and Button2 keep the window font they inherit.
    for (QPushButton* button : {Button3, Button4, Button5}) {
        button->setFont(buttonFont);
    }
    SetRoleColour(Button3, QPalette::ButtonText, Black);

    label2 = MakeLabel(this, 30, 2, QStringLiteral("Local Enhancement of Exchange Constants"), Red,
                       title);
    Label4 = MakeLabel(this, 376, 5, QStringLiteral("Spin Distribution at H_max"), Blue, title);
    Label5 = MakeLabel(this, 38, 325, QStringLiteral("Initial FM Exchange Energy: -J*S(i)*S(j)"),
                       Blue, title);
    Label6 = MakeLabel(this, 376, 325, QStringLiteral("Spin Distribution at H_min"), Blue, title);
    Label16 = MakeLabel(this, 728, 325, QStringLiteral("Hysteresis Loop"), Blue, title);

    StaticText11 = MakeStaticText(this, 112, 312, QStringLiteral("J>1"));
    StaticText12 = MakeStaticText(this, 232, 312, QStringLiteral("J=1"));
    StaticText13 = MakeStaticText(this, 104, 636, QStringLiteral("FM EE>4"));
    StaticText16 = MakeStaticText(this, 224, 636, QStringLiteral("FM EE=<4"));
    StaticText9 = MakeStaticText(this, 408, 636, QStringLiteral("S= 1"));
    StaticText10 = MakeStaticText(this, 528, 636, QStringLiteral("S= -1"));

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setGeometry(637, 640, 289, 9);
    // A starting range, which a command can replace through SetProgressRange().
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);

    Label23 = new QLabel(Credit, this);
    Label23->setGeometry(16, 664, 496, 13);
    Label23->setWordWrap(true);
    Label23->setAutoFillBackground(true);
    SetRoleColour(Label23, QPalette::WindowText, Grey);
    SetRoleColour(Label23, QPalette::Window, InactiveBorder);

    connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TForm1::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &TForm1::Button4Click);
    connect(Button5, &QPushButton::clicked, this, &TForm1::Button5Click);
}

void TForm1::SetTabOrder() {
    const QWidget* order[] = {Button1,   Edit1,     Edit2,     Button2,   Edit3,     Edit4,
                              Button3,   Button4,   Edit10,    MaskEdit1, MaskEdit2, MaskEdit3,
                              MaskEdit4, MaskEdit5, Button5,   Edit5,     Edit6,     MaskEdit6,
                              MaskEdit7, MaskEdit8, MaskEdit10};
    // Each call links one widget to the one before it, so the pairs have to be linked from front
    // to back; the 21 entries make 20 links. The casts are sound because the widgets themselves
    // are not const.
    for (std::size_t k = 1; k < std::size(order); ++k) {
        QWidget::setTabOrder(const_cast<QWidget*>(order[k - 1]), const_cast<QWidget*>(order[k]));
    }
}

// Draws into the image, not on the screen; paintEvent() copies it from there. ClearPanel() later
// repeats the same DrawShape() call for a single panel.
void TForm1::DrawPanelsAndLegends() {
    const QRgb background = palette().color(QPalette::Window).rgb();
    for (TPanel shape :
         {TPanel::LeeMap, TPanel::HMaxMap, TPanel::EnergyMap, TPanel::HMinMap, TPanel::LoopPlot}) {
        DrawShape(SurfaceImage, PanelLook(shape), background);
    }
    for (int k = 0; k < LegendSwatchCount; ++k) {
        DrawShape(SurfaceImage, LegendSwatchLook(k), background);
    }
}

// The numbers in the control names do not follow the parameters: the minimum field is Edit10,
// between the initial field in Edit4 and the lattice size in Edit5 on the window. Commands name
// the parameter and leave the choice of box to this switch.
QLineEdit* TForm1::Box(TParameter box) const {
    switch (box) {
        case TParameter::DilutionLevel:
            return Edit1;
        case TParameter::StandardDeviation:
            return Edit2;
        case TParameter::EnhancementConstant:
            return Edit3;
        case TParameter::InitialField:
            return Edit4;
        case TParameter::LatticeSize:
            return Edit5;
        case TParameter::FieldSteps:
            return Edit6;
        case TParameter::MinimumField:
            return Edit10;
    }
    // Reached just for a value outside the enumeration. Having no default case lets a compiler
    // warn when a new parameter is missing above.
    return Edit1;
}

// As with the parameters, the control numbers carry no order, so a new read-out needs its case
// here and a place in ReadoutValues.
QLineEdit* TForm1::Box(TReadout box) const {
    switch (box) {
        case TReadout::AppliedField:
            return MaskEdit1;
        case TReadout::Magnetization:
            return MaskEdit2;
        case TReadout::ExchangeBiasShift:
            return MaskEdit3;
        case TReadout::Coercivity:
            return MaskEdit4;
        case TReadout::VerticalShift:
            return MaskEdit5;
        case TReadout::OpenEnd:
            return MaskEdit6;
        case TReadout::UpFractionAtHmin:
            return MaskEdit7;
        case TReadout::DownFractionAtHmax:
            return MaskEdit8;
        case TReadout::SurfaceRatio:
            return MaskEdit10;
    }
    return MaskEdit1;
}

// Reads the box as it stands at the moment of the call, with the current separator; nothing is
// cached between calls.
long double TForm1::ReadReal(TParameter box) {
    return ReadRealText(Box(box)->text().toStdU32String(), Separator);
}

std::int32_t TForm1::ReadInteger(TParameter box) {
    return ReadIntegerText(Box(box)->text().toStdU32String());
}

// Hands over the text as typed, in UTF-8 and without converting it to a number.
std::string TForm1::ParameterText(TParameter box) {
    return Box(box)->text().toStdString();
}

// The box shows its new text at the next live repaint, or when the command ends.
void TForm1::WriteResult(TReadout box, long double value) {
    // The value is kept in three forms: shortened to fit the box, in full in the tooltip, and as a
    // number in ReadoutValues.
    QLineEdit* readout = Box(box);
    const QString text = QString::fromStdU32String(FitReadout(FormatGeneral(value, Separator)));
    // Setting even an equal text would move the cursor and drop the selection, so an unchanged box
    // is left alone. The value below is still stored, as different values can share one short
    // text.
    if (readout->text() != text) {
        readout->setText(text);
    }
    // The enumerator is the index, so the TReadout values have to stay within 0 to 8 for the
    // array's nine places.
    ReadoutValues[static_cast<std::size_t>(box)] = value;
    readout->setToolTip(QString::fromStdString(ShortestText(value, Separator)));
}

// The surface is redrawn at once; the screen shows it at the next live repaint, or
// when the command ends.
void TForm1::ClearPanel(TPanel shape) {
    const TShapeLook look = PanelLook(shape);
    DrawShape(SurfaceImage, look, palette().color(QPalette::Window).rgb());
    update(look.Rect.Left, look.Rect.Top, look.Rect.Width, look.Rect.Height);
    // What was recorded for the panel goes together with its picture, so that a saved map or loop
    // does not hold what the window no longer shows.
    WholeMaps.Clear(shape);
    if (shape == TPanel::LoopPlot) {
        LoopRecord.Clear();
    }
}

// Records the cell for the whole map and draws nothing on the surface; that is the job of
// PaintCell().
void TForm1::MapCell(TMapPanel panel, int i, int j, int n, TCellColour colour) {
    WholeMaps.Colour(panel, i, j, n, colour);
}

// The spins are passed on at the end of the branch to the maps and the research figures, while the
// loop record just needs to know which branch ended.
void TForm1::BranchEnded(TSweepBranch branch, const TSiteMap& spins, int n) {
    WholeMaps.TakeSpins(branch, spins, n);
    LoopRecord.BranchEnded(branch);
    RunResearch.BranchEnded(branch, spins, n);
}

void TForm1::PaintCell(TMapPanel panel, int i, int j, TCellColour colour) {
    // A cell without a rectangle on the panel is skipped. No repaint is requested here: the pixels
    // appear with the next live repaint or with the update() at the end of RunCommand().
    if (const std::optional<TPixelRect> cell = CellRect(panel, i, j)) {
        FillPixels(SurfaceImage, *cell, CellRgb(colour));
    }
}

// The field range of the frame comes from the two boxes as they stand now, not from values handed
// over by the command.
void TForm1::DrawLoopFrame() {
    Plot->DrawFrame(ReadReal(TParameter::InitialField), ReadReal(TParameter::MinimumField));
}

void TForm1::PlotLoopPoint(double h, double m) {
    // The point is drawn and recorded before ShowProgressLive(), which may throw to stop the run;
    // the last point of a stopped run is then in both the plot and the record.
    Plot->PlotPoint(h, m);
    LoopRecord.Add(h, m);
    ShowProgressLive();
}

void TForm1::SetProgressRange(int minimum, int maximum) {
    // Takes effect at once, unlike the position, because SetSweepProgress() clamps to the bar's
    // current range.
    ProgressBar1->setRange(minimum, maximum);
}

void TForm1::SetSweepProgress(TSweepBranch branch, double h) {
    // The bar ignores values outside its range; such a value shows at the nearer end.
    const int position = std::clamp(Plot->SweepProgress(branch, h), ProgressBar1->minimum(),
                                    ProgressBar1->maximum());
    // During a command the position is just remembered, since setValue() can repaint the bar on
    // each change and would get round the repaint limit. With a range of 0 to 100, a computed 104
    // is kept as 100.
    if (CommandRunning()) {
        PendingProgress = position;
    } else {
        ProgressBar1->setValue(position);
    }
    ShowProgressLive();
}

void TForm1::ShowPendingProgress() {
    // Resetting the value makes a second call without a new position do nothing; both the live
    // repaint and the end of a command call this.
    if (PendingProgress) {
        ProgressBar1->setValue(*PendingProgress);
        PendingProgress.reset();
    }
}

// About 30 times a second during a command: shows everything drawn and written so far,
// then looks at the input that arrived meanwhile (through the command's filter, which
// drops it) and stops the command when Escape was pressed or the window was closed.
void TForm1::ShowProgressLive() {
    // The timer is invalid until its first start, so the very first call shows at once. After that
    // 32 ms returns and 33 ms goes on.
    if (SinceLiveRepaint.isValid() && SinceLiveRepaint.elapsed() < LiveRepaintMilliseconds) {
        return;
    }
    ShowPendingProgress();
    // repaint() draws immediately, whereas update() would wait for the event loop, which does not
    // run while a command computes. The timer starts after the drawing, so slow drawing does not
    // eat up the command's share of the time.
    repaint();
    SinceLiveRepaint.start();
    if (CommandRunning()) {
        QCoreApplication::processEvents();
        // The exception unwinds through the command to RunCommand(). PlotLoopPoint() and
        // SetSweepProgress() can therefore leave by exception during a command, and their callers
        // must have their data in order before calling them.
        if (InputFilter->StopRequested()) {
            throw TRunStopped();
        }
    }
}

// Runs a command with the busy cursor and its input filter. A failed command shows its
// message; a stopped one shows nothing. Either leaves everything as it stands.
TForm1::TCommandEnd TForm1::RunCommand(const std::function<void()>& command) {
    TCommandInputFilter filter(this);
    // From here on CommandRunning() is true and the click handlers turn away further commands. The
    // pointer refers to a local object, so it has to be cleared before this method returns.
    InputFilter = &filter;
    QCoreApplication::instance()->installEventFilter(&filter);
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);

    std::optional<QString> failure;
    TCommandEnd end = TCommandEnd::Completed;
    try {
        command();
    } catch (const CommandError& error) {
        failure = QString::fromStdString(WithFullStop(error.what()));
        end = TCommandEnd::Failed;
    } catch (const TRunStopped&) {
        end = TCommandEnd::Stopped;
    }
    // Shows the last position even when it came less than 33 ms after the previous repaint.
    ShowPendingProgress();
    update();
    // Input still queued from the command's time is dropped, not acted on afterwards.
    QCoreApplication::processEvents();

    // The filter goes after the queued input has been drained and before the message box opens,
    // which needs the user's input itself.
    QCoreApplication::instance()->removeEventFilter(&filter);
    InputFilter = nullptr;
    QGuiApplication::restoreOverrideCursor();
    RefreshActions();
    // A close request held back during the command is carried out now, and it takes precedence: a
    // failure message is then not shown.
    if (filter.CloseWasRequested()) {
        close();
    } else if (failure) {
        ErrorDisplay(*failure);
    }
    return end;
}

void TForm1::ShowSeed(std::uint32_t seed) {
    const QString tip =
        QStringLiteral("Seed of the last \"Run LEE Constants\": %1").arg(QString::number(seed));
    label2->setToolTip(tip);
    Label23->setToolTip(tip);
}

void TForm1::Button1Click() {
    // The handlers are public slots and can be called while a command processes events; a second
    // command would work on the same lattice in the middle of the first.
    if (CommandRunning()) {
        return;
    }
    const std::uint32_t seed = SeedClock();
    // Shown before the command runs, so the tooltip names the seed even if the command fails or is
    // stopped.
    ShowSeed(seed);
    const TCommandEnd end =
        RunCommand([&] { RunLeeCommand(ProgramLattice(), *this, ProgramGenerator(), seed); });
    // The origin is told of unsuccessful commands as well, together with the box texts, so that it
    // can tell whether the lattice still matches them.
    Origin.ExchangeCommandEnded(end == TCommandEnd::Completed, seed, Edit5->text().toStdU32String(),
                                Edit3->text().toStdU32String(), Edit1->text().toStdU32String());
    // RunCommand() refreshed the actions before Origin learned the outcome, so they are refreshed
    // once more.
    RefreshActions();
}

void TForm1::Button2Click() {
    if (CommandRunning()) {
        return;
    }
    const TCommandEnd end =
        RunCommand([this] { RunQrfCommand(ProgramLattice(), *this, ProgramGenerator()); });
    Origin.RandomFieldCommandEnded(end == TCommandEnd::Completed, Edit2->text().toStdU32String());
    RefreshActions();
}

void TForm1::Button3Click() {
    if (CommandRunning()) {
        return;
    }
    LoopRecord.RunStarted();
    RunResearch.RunStarted();
    // The record can still hold points of earlier Runs, so the count marks where this one begins.
    // With 600 points before and 1200 after, the research figures get points 600 to 1199.
    const std::size_t pointsBefore = LoopRecord.Points().size();
    const TCommandEnd end = RunCommand([this] { RunHysteresisCommand(ProgramLattice(), *this); });
    const auto& points = LoopRecord.Points();
    // The minimum keeps the start within the vector if the record was cleared during the Run and
    // ended up shorter than before; the list is then empty.
    RunResearch.RunEnded(
        std::vector<TLoopRecordPoint>(
            points.begin() + static_cast<std::ptrdiff_t>(std::min(pointsBefore, points.size())),
            points.end()),
        end == TCommandEnd::Completed);
    // Spins change from the second field step on, after the first point.
    Origin.RunEnded(end == TCommandEnd::Completed, LoopRecord.Points().size() > pointsBefore);
    RefreshActions();
}

void TForm1::Button4Click() {
    // Asks the event loop to end and returns; the window is not destroyed here.
    QCoreApplication::exit(0);
}

void TForm1::Button5Click() {
    if (CommandRunning()) {
        return;
    }
    // Also empties the loop record, while the read-outs and the research figures of the last Run
    // stay.
    ClearPanel(TPanel::LoopPlot);
    update();
    RefreshActions();
}

void TForm1::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QRect surfaceRect = SurfaceImage.rect();
    // Copies just the part that needs repainting. The surface lies at the window's origin at one
    // pixel to one, so the same corner serves as source and target.
    const QRect shown = event->rect() & surfaceRect;
    if (!shown.isEmpty()) {
        painter.drawImage(shown.topLeft(), SurfaceImage, shown);
    }
    // A window made larger than its design shows plain background beyond the surface.
    for (const QRect& beyond : event->region() - surfaceRect) {
        painter.fillRect(beyond, palette().color(QPalette::Window));
    }
}

// Enter and the keypad's Enter press the focused button, as Space does. The buttons
// are not default buttons, so they pass these keys on to the window.
void TForm1::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // The cast gives null when a box or nothing has the focus, and the key then goes to the
        // base class.
        if (auto* button = qobject_cast<QPushButton*>(focusWidget())) {
            button->click();
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

void TForm1::contextMenuEvent(QContextMenuEvent* event) {
    for (TPanel shape :
         {TPanel::LeeMap, TPanel::HMaxMap, TPanel::EnergyMap, TPanel::HMinMap, TPanel::LoopPlot}) {
        // The panel rectangles are in surface pixels, which equal window coordinates, so the
        // event's position can be compared directly. A click outside the five panels gets no menu
        // of this window.
        const TPixelRect r = PanelLook(shape).Rect;
        if (QRect(r.Left, r.Top, r.Width, r.Height).contains(event->pos())) {
            // Brings the items up to date just before they are shown.
            RefreshActions();
            QMenu menu(this);
            menu.setToolTipsVisible(true);
            menu.addActions({SaveLoopAction, SaveWindowAction, SaveMapsAction});
            menu.addSeparator();
            menu.addActions({CopyResultsAction, CopyCommandLineAction});
            menu.exec(event->globalPos());
            return;
        }
    }
    QWidget::contextMenuEvent(event);
}

void TForm1::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LocaleChange) {
        // The system's separator replaces one set through SetDecimalSeparator(). Texts already in
        // the boxes are not rewritten.
        Separator = SystemDecimalSeparator();
    }
    QWidget::changeEvent(event);
}

void TForm1::closeEvent(QCloseEvent* event) {
    event->accept();
    // Ends the event loop explicitly, so closing this window ends the program as the Exit button
    // does.
    QCoreApplication::exit(0);
}

bool TForm1::event(QEvent* event) {
    // The base class handles the event first; a frame may become known with any of the three
    // events below, so each of them tries the fit.
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::Move || event->type() == QEvent::Resize ||
        event->type() == QEvent::Show) {
        FitOuterSize();
    }
    return handled;
}

void TForm1::FitOuterSize() {
    // Runs to the end once, so later resizing by the user is left alone. Embedded in another
    // widget, the form has no frame and keeps its size.
    if (OuterSizeFitted || !isWindow()) {
        return;
    }
    const QSize frame = frameGeometry().size();
    if (frame == size()) {
        return;  // the window system has not reported a frame (yet)
    }
    // Set before resize(), because that can send a Resize event which leads back here through
    // event().
    OuterSizeFitted = true;
    // Example: a client area of 1000 x 716 in a frame of 1002 x 747 becomes 998 x 715, and with
    // the same borders the outer size is 1000 x 746.
    resize(size() + OuterSize - frame);
}
