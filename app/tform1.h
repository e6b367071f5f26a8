// SPDX-License-Identifier: MIT
#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "commandport.h"
#include "latticeorigin.h"
#include "looprecord.h"
#include "runresearch.h"
#include "wholemaps.h"

class QAction;
class TCommandInputFilter;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class TLoopPlot;

// The main window: the parameter boxes, the read-out boxes, the five buttons, the
// panels drawn on its surface and the progress bar. Its click handlers run the
// commands, which talk back to it through TCommandPort.
class TForm1 : public QWidget, public TCommandPort {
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

    // The context menu's items, also reachable by their shortcuts.
    QAction* SaveLoopAction;
    QAction* SaveWindowAction;
    QAction* SaveMapsAction;
    QAction* CopyResultsAction;
    QAction* CopyCommandLineAction;

    // The parameter box the commands read as `box`.
    QLineEdit* Box(TParameter box) const;

    // The separator for reading and writing numbers; follows the system locale.
    char32_t DecimalSeparator() const { return Separator; }
    void SetDecimalSeparator(char32_t separator) { Separator = separator; }

    // Everything drawn on the window: panels, legends, cells and the plot.
    const QImage& Surface() const { return SurfaceImage; }

    long double ReadReal(TParameter box) override;
    std::int32_t ReadInteger(TParameter box) override;
    std::string ParameterText(TParameter box) override;
    void WriteResult(TReadout box, long double value) override;
    void ClearPanel(TPanel shape) override;
    void PaintCell(TMapPanel panel, int i, int j, TCellColour colour) override;
    void DrawLoopFrame() override;
    void PlotLoopPoint(double h, double m) override;
    void SetProgressRange(int minimum, int maximum) override;
    void SetSweepProgress(TSweepBranch branch, double h) override;
    void MapCell(TMapPanel panel, int i, int j, int n, TCellColour colour) override;
    void BranchEnded(TSweepBranch branch, const TSiteMap& spins, int n) override;

    // True from a command's click until its handler returns.
    bool CommandRunning() const { return InputFilter != nullptr; }

    // What the context menu's items save or copy. The writers replace the file as a
    // whole or leave nothing, and return why they failed, or an empty text.
    QString SaveLoopCsv(const QString& path) const;
    QString SaveWindowPng(const QString& path);
    // The surface and the controls as they are shown, at one image pixel per window
    // pixel, as PNG bytes.
    QByteArray WindowPng();
    QString SaveMapsPng(const QString& folder) const;
    QString ResultsText() const;
    // The runner's command line that repeats this session's lattice and Run; empty when
    // there is none, and then WhyNoCommandLine() says why.
    QString CommandLineText() const;
    QString WhyNoCommandLine() const;

public slots:
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Button5Click();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;

private:
    void CreateControls();
    void DrawPanelsAndLegends();
    void SetTabOrder();
    void FitOuterSize();
    enum class TCommandEnd { Completed, Failed, Stopped };
    TCommandEnd RunCommand(const std::function<void()>& command);
    void ShowProgressLive();
    void ShowPendingProgress();
    void ShowSeed(std::uint32_t seed);
    void CreateActions();
    void RefreshActions();
    TRunnerParameters BoxParameters() const;
    void AskPathAndSave(QWidget* parent, const QString& title, const QString& name,
                        const QString& filter, const std::function<QString(const QString&)>& save);
    void AskAndSaveLoop();
    void AskAndSaveWindow();
    void AskAndSaveMaps();
    void CopyResults();
    void CopyCommandLine();
    QLineEdit* Box(TReadout box) const;

    QImage SurfaceImage;
    std::unique_ptr<TLoopPlot> Plot;
    char32_t Separator = U'.';
    QElapsedTimer SinceLiveRepaint;
    bool OuterSizeFitted = false;

    // Set while a command runs: the filter through which pending events are seen.
    TCommandInputFilter* InputFilter = nullptr;
    // The bar's position during a command, shown at the next live repaint.
    std::optional<int> PendingProgress;
    // The value each read-out box was last written, by TReadout.
    std::array<std::optional<long double>, 9> ReadoutValues;
    TLoopRecord LoopRecord;
    // The research figures of the last Run, for "Copy results" below the read-outs.
    TRunResearch RunResearch;
    TWholeMaps WholeMaps;
    TLatticeOrigin Origin;
};
