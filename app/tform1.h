#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>

#include "windowport.h"

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class TLoopPlot;

// The main window: the parameter boxes, the read-out boxes, the five buttons, the
// panels drawn on its surface and the progress bar. Its click handlers run the
// commands, which talk back to it through TWindowPort.
class TForm1 : public QWidget, public TWindowPort {
    Q_OBJECT

public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // Parameter boxes.
    QLineEdit* Edit1;
    QLineEdit* Edit2;
    QLineEdit* Edit3;
    QLineEdit* Edit4;
    QLineEdit* Edit5;
    QLineEdit* Edit6;
    QLineEdit* Edit10;

    // Read-out boxes.
    QLineEdit* MaskEdit1;
    QLineEdit* MaskEdit2;
    QLineEdit* MaskEdit3;
    QLineEdit* MaskEdit4;
    QLineEdit* MaskEdit5;
    QLineEdit* MaskEdit6;
    QLineEdit* MaskEdit7;
    QLineEdit* MaskEdit8;
    QLineEdit* MaskEdit10;

    QPushButton* Button1;
    QPushButton* Button2;
    QPushButton* Button3;
    QPushButton* Button4;
    QPushButton* Button5;

    // Box labels.
    QLabel* Label1;
    QLabel* Label3;
    QLabel* Label7;
    QLabel* Label8;
    QLabel* Label9;
    QLabel* Label10;
    QLabel* Label11;
    QLabel* Label12;
    QLabel* Label13;
    QLabel* Label14;
    QLabel* Label15;
    QLabel* Label17;
    QLabel* Label18;
    QLabel* Label19;
    QLabel* Label20;
    QLabel* Label24;
    QLabel* Label25;
    QLabel* Label26;

    // Panel titles.
    QLabel* label2;
    QLabel* Label4;
    QLabel* Label5;
    QLabel* Label6;
    QLabel* Label16;

    // Legend captions.
    QLabel* StaticText9;
    QLabel* StaticText10;
    QLabel* StaticText11;
    QLabel* StaticText12;
    QLabel* StaticText13;
    QLabel* StaticText16;

    QProgressBar* ProgressBar1;
    QLabel* Label23;

    // The seed source of the exchange command; the time of day unless replaced.
    std::function<std::uint32_t()> SeedClock;
    // Shows a failed command's message; a modal message box unless replaced.
    std::function<void(const QString&)> ErrorDisplay;

    // The separator for reading and writing numbers; follows the system locale.
    char32_t DecimalSeparator() const { return Separator; }
    void SetDecimalSeparator(char32_t separator) { Separator = separator; }

    // Everything drawn on the window: panels, legends, cells and the plot.
    const QImage& Surface() const { return SurfaceImage; }

    long double ReadReal(TEditBox box) override;
    std::int32_t ReadInteger(TEditBox box) override;
    std::string BoxText(TEditBox box) override;
    void WriteResult(TReadoutBox box, long double value) override;
    void ClearPanel(TPanelShape shape) override;
    void PaintCell(TMapPanel panel, int i, int j, TCellColour colour) override;
    void DrawLoopFrame() override;
    void PlotLoopPoint(double h, double m) override;
    void SetProgressRange(int minimum, int maximum) override;
    void SetSweepProgress(TSweepBranch branch, double h) override;

public slots:
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Button5Click();

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;

private:
    void CreateControls();
    void DrawPanelsAndLegends();
    void SetTabOrder();
    void FitOuterSize();
    void RunCommand(const std::function<void()>& command);
    void ShowProgressLive();
    QLineEdit* Box(TEditBox box) const;
    QLineEdit* Box(TReadoutBox box) const;

    QImage SurfaceImage;
    std::unique_ptr<TLoopPlot> Plot;
    char32_t Separator = U'.';
    QElapsedTimer SinceLiveRepaint;
    bool OuterSizeFitted = false;
};
