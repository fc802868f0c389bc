/*
 * Turns a department code into its table entry, asking the user when the code is unknown.
 * ValidateDepartment() then fills the shared search dialog's grid from the table and looks up what
 * was picked. A cancelled pick returns false and keeps the earlier department.
 */
#include "clsDepartmentCode.h"

#include "frmSearch.h"
#include "platform/ui/FlexGrid.h"

const clsDepartmentCode::Department clsDepartmentCode::kDepartments[kCount] = {
    {"HS", "HEART STATION"}, {"CS", "CENTRAL SUPPLIES"}, {"CT", "CT-SCAN"}, {"LB", "LABORATORY"},
    {"PH", "PHARMACY"},      {"PT", "REHAB"},            {"US", "ULTRASOUND"}, {"XR", "X-RAY"},
};

int clsDepartmentCode::FindDepartment(const QString &code)
{
    for (int i = 0; i < kCount; ++i)
        if (code == QLatin1String(kDepartments[i].code))
            return i + 1;
    return 0;
}

bool clsDepartmentCode::ValidateDepartment(const QString &DepartmentID)
{
    QString code = DepartmentID;
    bool found = FindDepartment(code) != 0;
    frmSearch &dialog = frmSearch::instance();
    if (!found) {
        dialog.SearchCaption = QStringLiteral("Departments");
        // Makes the dialog show the rows filled in below instead of running a query.
        dialog.DisableSearch = true;
        FlexGrid *grid = dialog.grdDispWindow;
        grid->Clear();
        grid->setRows(kCount + 1);
        grid->setCols(3);
        grid->setTextMatrix(0, 1, QStringLiteral("Description"));
        grid->setTextMatrix(0, 2, QStringLiteral("Code"));
        for (int i = 0; i < kCount; ++i) {
            grid->setTextMatrix(i + 1, 1, QLatin1String(kDepartments[i].description));
            grid->setTextMatrix(i + 1, 2, QLatin1String(kDepartments[i].code));
        }
        if (dialog.showModal()) {
            code = dialog.ResultCode;
            found = FindDepartment(code) != 0;
        }
    }
    if (found) {
        // FindDepartment() counts from 1 so that 0 can mean not found: "LB" gives 4, the entry at
        // index 3.
        const Department &d = kDepartments[FindDepartment(code) - 1];
        m_revenueId = QLatin1String(d.code);
        m_revenue = QLatin1String(d.description);
    }
    // The dialog is shared; left set, this flag would make the next lookup skip its query.
    dialog.DisableSearch = false;
    return found;
}
