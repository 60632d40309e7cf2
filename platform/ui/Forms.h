#pragma once

// Forms on Qt Widgets. A program may bring its own QApplication; otherwise the first form makes one. Either way Qt's
// event loop also delivers the messages of that thread's hidden windows.

#include <functional>
#include <memory>

#include "platform/rtl/Component.h"
#include "platform/rtl/Messages.h"

class QDialog;

namespace corvane {

class EUserInterfaceError : public Exception {
public:
    using Exception::Exception;
};

/// Makes the QApplication unless there is one. Raises EUserInterfaceError where Qt would end the process: without a
/// display, and on another thread than the user interface's.
void InitializeUserInterface();

/// Handles the calling thread's pending messages, and Qt's events if it is the user interface's thread.
void ProcessUIMessages();

/// The window that has the focus, and the oldest one that is showing. None when there is no such window, and on
/// another thread than the user interface's.
HWND GetActiveFormHandle();
HWND GetMainFormHandle();

/// A window laid out in a .ui file.
class TForm : public TComponent {
public:
    ~TForm() override;

    QDialog& GetWindow() const { return *FWindow; }
    /// Shows the form at the centre of the screen until it is closed.
    void ShowModal();
    void Close();

protected:
    /// `setUp` is `SetUpFrom<Ui::Name>`. Raises as InitializeUserInterface does.
    TForm(TComponent* owner, void (*setUp)(QDialog& window));

    template <class Definition>
    static void SetUpFrom(QDialog& window) {
        Definition().setupUi(&window);
    }

    /// What the handler raises goes to the application's exception handler.
    void SetOnClick(const char* buttonName, TNotifyEvent handler);

private:
    std::unique_ptr<QDialog> FWindow;
};

}  // namespace corvane
