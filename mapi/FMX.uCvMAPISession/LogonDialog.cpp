#include <QInputDialog>
#include <QWidget>

#include "mapi/FMX.uCvMAPISession.h"
#include "platform/rtl/Text.h"
#include "platform/ui/Forms.h"

namespace corvane {

HRESULT TCvMAPISession::ShowLogonDialog(ICvMAPISession& session, std::string_view profiles, std::string& chosen) {
    return ComponentSafeCall([&] {
        InitializeUserInterface();
        QStringList items;
        for (const std::string_view profile : CvTokenize(profiles, '\n'))
            items.append(QString::fromUtf8(profile.data(), static_cast<qsizetype>(profile.size())));
        const HWND parent = OleCall(TComPtr(&session), &ICvMAPISession::Get_ParentWindowHandle);
        bool accepted = false;
        const QString choice = QInputDialog::getItem(QWidget::find(static_cast<WId>(parent)), "Choose Profile",
                                                     "Profile Name:", items, 0, false, &accepted);
        chosen = accepted ? choice.toStdString() : "";
    });
}

}  // namespace corvane
