// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>

#include <exception>

// Thrown at a live repaint when Escape or a request to close the window stops a command.
class TRunStopped : public std::exception {
public:
    const char* what() const noexcept override { return "stopped"; }
};

// While a command runs, the window looks at pending events only through this filter:
// it drops all mouse, key, wheel and touch input, so that nothing typed or clicked
// meanwhile is acted on afterwards, and notes Escape and requests to close the window,
// which stop a run.
class TCommandInputFilter : public QObject {
public:
    // window: the top-level widget whose close requests are noted.
    explicit TCommandInputFilter(QWidget* window);

    bool StopRequested() const { return EscapePressed || CloseRequested; }
    bool CloseWasRequested() const { return CloseRequested; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool IsTheWindow(QObject* object) const;

    QWidget* Window;
    bool EscapePressed = false;
    bool CloseRequested = false;
};
