#pragma once

#include "platform/mapi/Wrapper.h"
#include "platform/ui/Grid.h"

namespace corvane {

/// Shows the properties of a store, a folder or a message.
class TFrmCvMAPIProperties : public TForm {
public:
    explicit TFrmCvMAPIProperties(TComponent* owner = nullptr);

    /// Raises EInvalidCast unless the object's session lives in this process.
    void SetPropObj(TCvMAPIProp& mapiProp);

    /// Raises EListError for a column that the form does not have.
    void grdTableValuesGetValue(TObject& sender, int col, int row, std::string& value);
    void btnCloseClick(TObject&) { Close(); }

private:
    TComPtr<ICvMAPIProperties> Properties() const;

    TGrid grdTableValues{*this, "grdTableValues"};
    TComPtr<TCvMAPIProp> FMAPIProp;
};

/// Shows the form modally. cvmapi is given this routine when the library loads.
void ShowProps(TCvMAPIProp& mapiProp);

}  // namespace corvane
