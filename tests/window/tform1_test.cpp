// SPDX-License-Identifier: MIT
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <cstdlib>
#include <memory>
#include <vector>

#include "checkedarith.h"
#include "tform1.h"

namespace {

// Drives the real main window through its public controls and port methods, then reads back texts,
// geometry and the pixels of its drawing surface. Small helpers compare rectangles of pixels, so a
// panel or a cell is checked together with the ring around it. Each test gets a new window with a
// fixed seed, a fixed decimal separator and a list that collects error messages. The first tests
// check the layout, the middle ones the drawing, and the later ones the commands, the number
// formats and the way out of the event loop.
constexpr QRgb White = 0xFFFFFF;
constexpr QRgb Black = 0x000000;
constexpr QRgb Red = 0xFF0000;
constexpr QRgb Yellow = 0xFFFF00;

// The alpha byte is masked off because the colour constants above have none.
QRgb PixelAt(const TForm1& form, int x, int y) {
    return form.Surface().pixel(x, y) & 0xFFFFFF;
}

// True when every pixel of columns x0..x1, rows y0..y1 has the colour.
bool AreaHas(const TForm1& form, int x0, int x1, int y0, int y1, QRgb colour) {
    // Both ends of each range are included. An empty range counts as a match, so a caller has to
    // pass real bounds.
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            if (PixelAt(form, x, y) != colour) {
                return false;
            }
        }
    }
    return true;
}

// True when the one-pixel ring around columns x0..x1, rows y0..y1 has the colour.
bool RingAroundHas(const TForm1& form, int x0, int x1, int y0, int y1, QRgb colour) {
    // The rows above and below include the four corners; the two side columns cover only the rows
    // between them.
    return AreaHas(form, x0 - 1, x1 + 1, y0 - 1, y0 - 1, colour) &&
           AreaHas(form, x0 - 1, x1 + 1, y1 + 1, y1 + 1, colour) &&
           AreaHas(form, x0 - 1, x0 - 1, y0, y1, colour) &&
           AreaHas(form, x1 + 1, x1 + 1, y0, y1, colour);
}

struct PanelPixels {
    int Left;
    int Top;
    QRgb Border;
    QRgb Face;
};

// Checks the full border and face of a 289 x 289 panel.
bool ShowsPlainPanel(const TForm1& form, const PanelPixels& panel) {
    // A width of 289 puts the last column 288 after the first.
    const int right = panel.Left + 288;
    const int bottom = panel.Top + 288;
    // The border is the ring around the interior, so the ring test is given the rectangle one
    // pixel inside the panel.
    return RingAroundHas(form, panel.Left + 1, right - 1, panel.Top + 1, bottom - 1,
                         panel.Border) &&
           AreaHas(form, panel.Left + 1, right - 1, panel.Top + 1, bottom - 1, panel.Face);
}

// In the cell tests Lee paints in the first of these panels, HMax in the second, Energy in the
// third and HMin in the fourth. The loop is plotted in the last.
const PanelPixels Shape1Pixels{21, 20, Red, White};
const PanelPixels Shape2Pixels{317, 20, Black, Yellow};
const PanelPixels Shape3Pixels{21, 343, Black, Yellow};
const PanelPixels Shape4Pixels{317, 343, Black, Yellow};
const PanelPixels Shape22Pixels{637, 343, Black, White};

}  // namespace

// QTest::qExec finds the tests as private slots, so a function moved out of that section is no
// longer run. The slots init and cleanup are not tests; Qt calls them before and after each one.
class TForm1Test : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TForm1> Form;
    // Filled by the window's ErrorDisplay. An empty list after a command is how the tests tell
    // that it succeeded.
    QStringList Errors;

    // A new window with a fixed seed, "." as separator and errors collected.
    void FreshForm() {
        Form = std::make_unique<TForm1>();
        Form->SetDecimalSeparator(U'.');
        // With a constant clock every command draws the same random numbers, which makes pictures
        // comparable.
        Form->SeedClock = [] { return 12345u; };
        // Needed because a test may ask for a second window and must not see messages from the
        // first.
        Errors.clear();
        Form->ErrorDisplay = [this](const QString& message) { Errors << message; };
        Form->show();
    }

private slots:
    void init() { FreshForm(); }

    void cleanup() { Form.reset(); }

    void boxesAndButtonsStandAtTheirPlacesWithTheirTexts() {
        const QString blanks(5, QLatin1Char(' '));
        struct Control {
            QWidget* Widget;
            QRect Geometry;
            QString Text;
        };
        const TForm1& f = *Form;
        // The values are exact, irregular ones included: MaskEdit8 stands at row 278 while its
        // neighbours stand at 280. Readouts begin with five blanks, the same length as their
        // limit.
        const std::vector<Control> controls = {
            {f.Edit3, {632, 8, 73, 21}, "10"},
            {f.Edit1, {808, 8, 73, 21}, "0.04"},
            {f.Edit2, {808, 88, 73, 21}, "2"},
            {f.Edit4, {632, 192, 73, 21}, "3"},
            {f.Edit10, {720, 192, 73, 21}, "-3"},
            {f.Edit5, {808, 192, 73, 21}, "20"},
            {f.Edit6, {896, 192, 73, 21}, "300"},
            {f.MaskEdit10, {888, 8, 73, 21}, blanks},
            {f.MaskEdit3, {632, 238, 73, 21}, blanks},
            {f.MaskEdit4, {720, 238, 73, 21}, blanks},
            {f.MaskEdit5, {808, 238, 73, 21}, blanks},
            {f.MaskEdit7, {896, 238, 73, 21}, blanks},
            {f.MaskEdit2, {632, 280, 73, 21}, blanks},
            {f.MaskEdit1, {720, 280, 73, 21}, blanks},
            {f.MaskEdit6, {808, 280, 73, 21}, blanks},
            {f.MaskEdit8, {896, 278, 73, 21}, blanks},
            {f.Button1, {720, 48, 161, 30}, "Run LEE Constants"},
            {f.Button2, {720, 128, 161, 33}, "Run QRF Fields"},
            {f.Button3, {640, 656, 97, 33}, "Run"},
            {f.Button5, {752, 656, 81, 33}, "Clear"},
            {f.Button4, {848, 656, 81, 33}, "Exit"},
            {f.ProgressBar1, {637, 640, 289, 9}, ""},
        };
        for (const Control& c : controls) {
            QCOMPARE(c.Widget->geometry(), c.Geometry);
            // Only line edits and buttons have a text to compare. The progress bar matches neither
            // cast, so its empty text is not used.
            if (auto* box = qobject_cast<QLineEdit*>(c.Widget)) {
                QCOMPARE(box->text(), c.Text);
            } else if (auto* button = qobject_cast<QPushButton*>(c.Widget)) {
                QCOMPARE(button->text(), c.Text);
            }
        }
        for (QLineEdit* readout : {f.MaskEdit1, f.MaskEdit2, f.MaskEdit3, f.MaskEdit4, f.MaskEdit5,
                                   f.MaskEdit6, f.MaskEdit7, f.MaskEdit8, f.MaskEdit10}) {
            QCOMPARE(readout->maxLength(), 5);
            // The length limit alone holds a readout to five characters; an input mask would also
            // change how the cursor and blanks behave.
            QVERIFY(readout->inputMask().isEmpty());
        }
        QCOMPARE(f.ProgressBar1->minimum(), 0);
        QCOMPARE(f.ProgressBar1->maximum(), 100);
        QCOMPARE(f.ProgressBar1->value(), 0);
        QVERIFY(!f.ProgressBar1->isTextVisible());
        QCOMPARE(f.Label23->geometry(), QRect(16, 664, 496, 13));
        QVERIFY(!f.Label23->text().isEmpty());
        QCOMPARE(f.Button3->font().pixelSize(), 15);
        QCOMPARE(f.Button4->font().pixelSize(), 15);
        QCOMPARE(f.Button5->font().pixelSize(), 15);
        QCOMPARE(f.Button1->font().pixelSize(), 11);
    }

    void labelsStandAtTheirPlacesWithTheirLook() {
        const QColor red(255, 0, 0);
        const QColor blue(0, 0, 255);
        const QColor yellow(255, 255, 0);
        struct LabelRow {
            QLabel* Label;
            QPoint Position;
            QString Text;
            QColor Colour;  // invalid: the window's text colour on silver
            bool Bold;
            int Pixels;
        };
        const TForm1& f = *Form;
        // Texts are compared character by character, with spelling and blanks as shown on the
        // window, such as the blank after "J=". Rows with {} as colour leave it invalid and are
        // checked for a silver background instead.
        const std::vector<LabelRow> labels = {
            {f.Label8, {617, 11}, "J= ", red, true, 11},
            {f.Label9, {610, 32}, "Enhancement Constant", red, true, 11},
            {f.Label3, {801, 32}, "Dilution Level", red, true, 11},
            {f.Label7, {744, 110}, "Stardard Deviation (SD)", yellow, true, 11},
            {f.Label10, {634, 216}, "Init. Mag. Field", blue, false, 11},
            {f.Label17, {721, 216}, "Min. Mag. Field", blue, false, 11},
            {f.Label24, {802, 216}, "Str. Dim. <= 300", blue, false, 11},
            {f.Label25, {894, 216}, "Number of Steps", blue, false, 11},
            {f.Label1, {889, 32}, "Surface Ratio", red, true, 11},
            {f.Label26, {889, 44}, "of Dilution", red, true, 11},
            {f.Label11, {643, 260}, "E-B Shift", blue, true, 11},
            {f.Label13, {728, 260}, "Coercivity", blue, true, 11},
            {f.Label12, {808, 260}, "Vertical Shift", blue, true, 11},
            {f.Label19, {896, 260}, "+1 spins at H_min.", blue, true, 11},
            {f.Label14, {628, 304}, "Magnetization", blue, true, 11},
            {f.Label15, {721, 304}, "Applied Field", blue, true, 11},
            {f.Label18, {809, 304}, "Open End", blue, true, 11},
            {f.Label20, {896, 300}, "-1 spins at H_max", blue, true, 11},
            {f.label2, {30, 2}, "Local Enhancement of Exchange Constants", red, true, 13},
            {f.Label4, {376, 5}, "Spin Distribution at H_max", blue, true, 13},
            {f.Label5, {38, 325}, "Initial FM Exchange Energy: -J*S(i)*S(j)", blue, true, 13},
            {f.Label6, {376, 325}, "Spin Distribution at H_min", blue, true, 13},
            {f.Label16, {728, 325}, "Hysteresis Loop", blue, true, 13},
            {f.StaticText11, {112, 312}, "J>1", {}, false, 11},
            {f.StaticText12, {232, 312}, "J=1", {}, false, 11},
            {f.StaticText13, {104, 636}, "FM EE>4", {}, false, 11},
            {f.StaticText16, {224, 636}, "FM EE=<4", {}, false, 11},
            {f.StaticText9, {408, 636}, "S= 1", {}, false, 11},
            {f.StaticText10, {528, 636}, "S= -1", {}, false, 11},
        };
        for (const LabelRow& row : labels) {
            QCOMPARE(row.Label->text(), row.Text);
            QCOMPARE(row.Label->pos(), row.Position);
            QCOMPARE(row.Label->font().bold(), row.Bold);
            QCOMPARE(row.Label->font().pixelSize(), row.Pixels);
            // Sized to the text, which must not be cut.
            QVERIFY2(row.Label->width() >= row.Label->sizeHint().width(), qPrintable(row.Text));
            if (row.Colour.isValid()) {
                QCOMPARE(row.Label->palette().color(QPalette::WindowText), row.Colour);
            } else {
                QVERIFY(row.Label->autoFillBackground());
                QCOMPARE(row.Label->palette().color(QPalette::Window), QColor(192, 192, 192));
            }
        }
    }

    void captionHasBothTextsWithBlanksBetween() {
        const QString caption = Form->windowTitle();
        // The total is 51 characters of the first text, 87 blanks and 36 characters of the second.
        QCOMPARE(caption.size(), 174);
        QVERIFY(caption.startsWith("Exchange bias simulation - Random-Field Ising Model" +
                                   QString(87, QLatin1Char(' ')) + "ver_for_VORN"));
        QVERIFY(caption.endsWith("ver_for_VORN_2-dim_cond_100_no_Gauss"));
    }

    void windowStandsAtItsPlaceWithItsOuterSize() {
        QCOMPARE(Form->frameGeometry().topLeft(), QPoint(64, 177));
        // The client area must hold the whole layout, the Exit button's right edge
        // and the credit line included.
        QVERIFY(Form->width() >= 929 && Form->width() <= 1000);
        QVERIFY(Form->height() >= 689 && Form->height() <= 746);
        if (Form->frameGeometry().size() != Form->size()) {
            QCOMPARE(Form->frameGeometry().size(), QSize(1000, 746));
        }
    }

    void tabVisitsTheControlsInOrder() {
        const TForm1& f = *Form;
        const std::vector<QWidget*> expected = {
            f.Button1, f.Edit1,  f.Edit2,     f.Button2,   f.Edit3,     f.Edit4,     f.Button3,
            f.Button4, f.Edit10, f.MaskEdit1, f.MaskEdit2, f.MaskEdit3, f.MaskEdit4, f.MaskEdit5,
            f.Button5, f.Edit5,  f.Edit6,     f.MaskEdit6, f.MaskEdit7, f.MaskEdit8, f.MaskEdit10};
        std::vector<QWidget*> visited;
        // The focus chain is a ring through all widgets, so the walk starts at Button1 and keeps
        // only those that take focus by Tab.
        QWidget* w = f.Button1;
        do {
            if (w->focusPolicy() & Qt::TabFocus) {
                visited.push_back(w);
            }
            w = w->nextInFocusChain();
        } while (w != f.Button1 && visited.size() <= expected.size());
        QCOMPARE(visited.size(), expected.size());
        for (std::size_t k = 0; k < expected.size(); ++k) {
            QCOMPARE(visited[k], expected[k]);
        }
        QCOMPARE(f.ProgressBar1->focusPolicy() & Qt::TabFocus, 0);
        QCOMPARE(f.StaticText9->focusPolicy() & Qt::TabFocus, 0);
    }

    void noButtonIsDefault() {
        for (QPushButton* b :
             {Form->Button1, Form->Button2, Form->Button3, Form->Button4, Form->Button5}) {
            QVERIFY(!b->isDefault());
            QVERIFY(!b->autoDefault());
        }
    }

    void surfaceShowsPanelsAndSwatchesAtStart() {
        for (const PanelPixels& panel :
             {Shape1Pixels, Shape2Pixels, Shape3Pixels, Shape4Pixels, Shape22Pixels}) {
            QVERIFY(ShowsPlainPanel(*Form, panel));
        }
        const QRgb background = Form->palette().color(QPalette::Window).rgb() & 0xFFFFFF;
        QCOMPARE(PixelAt(*Form, 20, 20), background);
        QCOMPARE(PixelAt(*Form, 310, 20), background);
        struct Swatch {
            int Left;
            int Top;
            QRgb Colour;
        };
        for (const Swatch& s :
             {Swatch{88, 312, Red}, Swatch{208, 312, White}, Swatch{80, 636, Black},
              Swatch{200, 636, Yellow}, Swatch{384, 636, Black}, Swatch{504, 636, Yellow}}) {
            QVERIFY(AreaHas(*Form, s.Left, s.Left + 14, s.Top, s.Top + 14, s.Colour));
            QVERIFY(RingAroundHas(*Form, s.Left, s.Left + 14, s.Top, s.Top + 14, background));
        }
    }

    void paintCellFillsTheSiteSquare() {
        struct Cell {
            TMapPanel Panel;
            int I;
            int J;
            int Left;  // first column
            int Top;   // first row
            QRgb Face;
        };
        const std::vector<Cell> cells = {{TMapPanel::Lee, 2, 1, 29, 24, White},
                                         {TMapPanel::Lee, 1, 2, 25, 28, White},
                                         {TMapPanel::Lee, 70, 70, 301, 300, White},
                                         {TMapPanel::Energy, 1, 1, 25, 346, Yellow},
                                         {TMapPanel::HMin, 1, 1, 321, 346, Yellow},
                                         {TMapPanel::HMax, 1, 1, 321, 24, Yellow},
                                         {TMapPanel::Energy, 70, 70, 301, 622, Yellow}};
        for (const Cell& c : cells) {
            FreshForm();
            const QRgb colour = c.Face == White ? Red : Black;
            Form->PaintCell(c.Panel, c.I, c.J,
                            colour == Red ? TCellColour::Red : TCellColour::Black);
            QVERIFY(AreaHas(*Form, c.Left, c.Left + 4, c.Top, c.Top + 4, colour));
            QVERIFY(RingAroundHas(*Form, c.Left, c.Left + 4, c.Top, c.Top + 4, c.Face));
        }
    }

    void laterCellCoversTheSharedColumn() {
        Form->PaintCell(TMapPanel::Lee, 1, 1, TCellColour::Red);
        Form->PaintCell(TMapPanel::Lee, 2, 1, TCellColour::White);
        QVERIFY(AreaHas(*Form, 25, 28, 24, 28, Red));
        QVERIFY(AreaHas(*Form, 29, 33, 24, 28, White));
    }

    void sitesBeyondSeventyPaintNothing() {
        const QImage before = Form->Surface().copy();
        for (TMapPanel panel :
             {TMapPanel::Lee, TMapPanel::Energy, TMapPanel::HMin, TMapPanel::HMax}) {
            Form->PaintCell(panel, 71, 1, TCellColour::Red);
            Form->PaintCell(panel, 1, 71, TCellColour::Red);
            Form->PaintCell(panel, 300, 300, TCellColour::Black);
        }
        QCOMPARE(Form->Surface(), before);
    }

    void enhancedMapCoversTheCornerWithFullLastRowAndColumn() {
        // Every site enhanced: the red cells cover columns 25..x0+4m+4 and rows 24..y0+4m+4,
        // the last painted row and column at their full five pixels; m = min(N, 70).
        Form->Edit1->setText("1");
        for (const auto& [size, lastColumn, lastRow] :
             {std::tuple{"3", 37, 36}, {"100", 305, 304}}) {
            Form->Edit5->setText(size);
            Form->Button1->click();
            QVERIFY(Errors.isEmpty());
            QVERIFY(AreaHas(*Form, 25, lastColumn, 24, lastRow, Red));
            QVERIFY(AreaHas(*Form, lastColumn + 1, 308, 21, 307, White));
            QVERIFY(AreaHas(*Form, 22, 308, lastRow + 1, 307, White));
        }
    }

    void clearRestoresOnlyThePlotPanel() {
        Form->DrawLoopFrame();
        Form->PlotLoopPoint(1.0, 0.5);
        QVERIFY(!ShowsPlainPanel(*Form, Shape22Pixels));
        Form->PaintCell(TMapPanel::Lee, 1, 1, TCellColour::Red);
        Form->PaintCell(TMapPanel::HMin, 1, 1, TCellColour::Black);
        Form->ProgressBar1->setValue(40);
        Form->MaskEdit2->setText("0.5  ");

        Form->Button5->click();

        QVERIFY(ShowsPlainPanel(*Form, Shape22Pixels));
        QVERIFY(AreaHas(*Form, 25, 29, 24, 28, Red));
        QVERIFY(AreaHas(*Form, 321, 325, 346, 350, Black));
        QCOMPARE(Form->ProgressBar1->value(), 40);
        QCOMPARE(Form->MaskEdit2->text(), QStringLiteral("0.5  "));
        QVERIFY(Errors.isEmpty());
    }

    void clearPanelRedrawsItsShapeOnly() {
        Form->PaintCell(TMapPanel::Lee, 1, 1, TCellColour::Red);
        Form->PaintCell(TMapPanel::HMax, 1, 1, TCellColour::Black);
        Form->PaintCell(TMapPanel::HMin, 1, 1, TCellColour::Black);
        Form->ClearPanel(TPanel::HMinMap);
        QVERIFY(ShowsPlainPanel(*Form, Shape4Pixels));
        QVERIFY(AreaHas(*Form, 25, 29, 24, 28, Red));
        QVERIFY(AreaHas(*Form, 321, 325, 24, 28, Black));
    }

    void failingCommandShowsItsMessageWithFullStop() {
        Form->Edit5->setText("abc");
        Form->Button1->click();
        QCOMPARE(Errors, QStringList{"'abc' is not a valid integer value."});
    }

    void exchangeCommandDrawsFromTheClockSeed() {
        Form->Button1->click();
        QVERIFY(Errors.isEmpty());
        const QImage first = Form->Surface().copy();
        const QString ratio = Form->MaskEdit10->text();
        QVERIFY(ratio.startsWith("0.0"));
        // N = 20: cells in columns 25..105 only, the rest of the LEE panel stays white.
        QVERIFY(AreaHas(*Form, 106, 308, 21, 307, White));
        QVERIFY(!AreaHas(*Form, 25, 105, 24, 104, White));

        Form->Button1->click();
        QCOMPARE(Form->Surface(), first);
        QCOMPARE(Form->MaskEdit10->text(), ratio);

        Form->SeedClock = [] { return 54321u; };
        Form->Button1->click();
        QVERIFY(Form->Surface() != first);
    }

    void runPlotsTheLoopAndWritesItsFigures() {
        Form->Button1->click();
        Form->Button2->click();
        QVERIFY(ShowsPlainPanel(*Form, Shape2Pixels));
        Form->Button3->click();
        QVERIFY(Errors.isEmpty());
        QCOMPARE(Form->ProgressBar1->value(), 100);
        QCOMPARE(Form->MaskEdit1->text(), QStringLiteral("3    "));
        QVERIFY(!ShowsPlainPanel(*Form, Shape22Pixels));
        QVERIFY(!ShowsPlainPanel(*Form, Shape4Pixels));
        QVERIFY(!ShowsPlainPanel(*Form, Shape2Pixels));
        // The point (3, 1) of the loop's ends.
        QCOMPARE(PixelAt(*Form, 904, 367), Black);
    }

    void runStopsWithTheTextOfABadBox() {
        Form->Edit6->setText("300 ");
        Form->Button3->click();
        QCOMPARE(Errors, QStringList{"'300 ' is not a valid integer value."});
    }

    void readoutTypingKeepsFiveAllowedCharacters() {
        struct Typing {
            QString Before;
            int Cursor;
            QString Keys;
            QString After;
        };
        const QString blanks(5, QLatin1Char(' '));
        for (const Typing& t :
             {Typing{"", 0, "12a+-6", "12+-6"}, Typing{"", 0, "E.5 x", "5 "},
              Typing{blanks, 0, "12a+-6", "12+-6"}, Typing{blanks, 2, "-7", "  -7 "},
              Typing{"0.042", 5, "9", "0.042"}, Typing{"1E-5 ", 1, "3", "13-5 "}}) {
            Form->MaskEdit3->setText(t.Before);
            Form->MaskEdit3->setCursorPosition(t.Cursor);
            QTest::keyClicks(Form->MaskEdit3, t.Keys);
            QCOMPARE(Form->MaskEdit3->text(), t.After);
        }
    }

    void readoutShowsProgramTextAsItIs() {
        Form->WriteResult(TReadout::AppliedField, 0.00001L);
        QCOMPARE(Form->MaskEdit1->text(), QStringLiteral("1E-5 "));
        Form->WriteResult(TReadout::OpenEnd, -0.000015L);
        QCOMPARE(Form->MaskEdit6->text(), QStringLiteral("-1.5E"));
        Form->WriteResult(TReadout::SurfaceRatio, 0.0425L);
        QCOMPARE(Form->MaskEdit10->text(), QStringLiteral("0.042"));
    }

    void separatorSetsHowNumbersAreWrittenAndRead() {
        Form->SetDecimalSeparator(U',');
        Form->WriteResult(TReadout::Magnetization, 0.0425L);
        QCOMPARE(Form->MaskEdit2->text(), QStringLiteral("0,042"));
        Form->Edit2->setText("2,5");
        QCOMPARE(static_cast<double>(Form->ReadReal(TParameter::StandardDeviation)), 2.5);
        QVERIFY_THROWS_EXCEPTION(CommandError, Form->ReadReal(TParameter::DilutionLevel));
        Form->Button1->click();
        QCOMPARE(Errors, QStringList{"'0.04' is not a valid floating point value."});
    }

    // Run once as it is and once under a German locale (see the test registration).
    // The initial texts carry the system's separator, so the first click converts them.
    void separatorFollowsTheSystemLocale() {
        const QString system = QLocale::system().decimalPoint();
        QEvent localeChange(QEvent::LocaleChange);
        QCoreApplication::sendEvent(Form.get(), &localeChange);
        QCOMPARE(Form->DecimalSeparator(), system.isEmpty() ? U'.' : system.toStdU32String()[0]);
        QCOMPARE(Form->Edit1->text(), "0" + (system.isEmpty() ? "." : system) + "04");
        Form->Button1->click();
        QVERIFY(Errors.isEmpty());
        QVERIFY(Form->MaskEdit10->text().startsWith("0" + system + "0"));
    }

    void boxesAreReadAsTyped() {
        Form->Edit6->setText("$14");
        QCOMPARE(Form->ReadInteger(TParameter::FieldSteps), 20);
        Form->Edit10->setText(" -2.5e1 ");
        QCOMPARE(static_cast<double>(Form->ReadReal(TParameter::MinimumField)), -25.0);
        Form->Edit5->setText(QString::fromUtf8("20 \xC2\xB5"));
        QCOMPARE(Form->ParameterText(TParameter::LatticeSize), std::string("20 \xC2\xB5"));
    }

    void progressOutsideTheRangeShowsAtTheNearerEnd() {
        Form->SetProgressRange(0, 100);
        Form->DrawLoopFrame();  // H0 = 3, Hmin = -3
        Form->ProgressBar1->setValue(40);
        Form->SetSweepProgress(TSweepBranch::Descending, 9.0);  // -50
        QCOMPARE(Form->ProgressBar1->value(), 0);
        Form->SetSweepProgress(TSweepBranch::Descending, 1.0);  // 16.67
        QCOMPARE(Form->ProgressBar1->value(), 17);
        Form->SetSweepProgress(TSweepBranch::Ascending, 9.0);  // 150
        QCOMPARE(Form->ProgressBar1->value(), 100);
    }

    void exitEndsTheMessageLoop() {
        QTimer::singleShot(0, Form->Button4, &QPushButton::click);
        // Fires only when Exit does not end the loop: fail instead of hanging.
        QTimer guard;
        guard.setSingleShot(true);
        connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        guard.start(10000);
        QCOMPARE(QCoreApplication::exec(), 0);
    }
};

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    TForm1Test test;
    return QTest::qExec(&test, argc, argv);
}

#include "tform1_test.moc"
