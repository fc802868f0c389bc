#pragma once

#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <typeindex>

class Connection;
class clsCurrentUser;
class clsDrug;
class clsPatientSearch;
class clsCodeSearch;
class DrugListComponent;
class clsListDrugs;
class Labresultviewer;
class clsSOA;
class ICDCodeSearch;
class clsRequest;
class clsResults;
class clsConfinementResults;
class clsConfinement;
class Report;
class MainFrame;
class QMainWindow;
class clsSaveTreatmentRecord;
class clsOutpatientSearch;

// Every session-wide variable of the program, under its own name, plus the window
// registry. One instance for the run: session().
struct Session
{
    // Start-up and configuration.
    QString gIniPath;
    QString gDeptCode;
    QString gDeptDesc;

    // Sibling components, created at start-up and held for the whole run.
    std::shared_ptr<clsCurrentUser> gCurrentUser;
    std::shared_ptr<clsDrug> gDrug;
    std::shared_ptr<Labresultviewer> gLabResultViewer;
    std::shared_ptr<clsPatientSearch> gPatientSearch;
    std::shared_ptr<clsListDrugs> gListDrugs;
    std::shared_ptr<clsCodeSearch> gCodeSearch;
    std::shared_ptr<clsSOA> gStatementOfAccount;
    std::shared_ptr<ICDCodeSearch> gICDSearch;
    std::shared_ptr<DrugListComponent> gDrugList;
    std::shared_ptr<clsRequest> gNurseRequest;
    std::shared_ptr<clsResults> gNurseResults;
    std::shared_ptr<clsConfinementResults> gNurseConfinementResults;
    std::shared_ptr<clsConfinement> gNurseConfinement;

    // The registered out-patient validation, created on first use.
    std::shared_ptr<clsOutpatientSearch> gOutpatientSearch;

    // The session connection (the current-user component's SQLConnection).
    std::shared_ptr<Connection> gConnection;
    // gConnection for a statement about to be sent; DbError (NotOpen) when there is none.
    std::shared_ptr<Connection> requireConnection() const;

    // Hospital information, read once at start-up.
    QString gHospitalName;
    QString gHospitalAddress;
    bool gByGeneric = false;

    // Navigation.
    QString gPatientType;   // "I", "O", "W" (and "C" from the cash-patient pick list)
    QString gSearchMode;    // "Post", "List", "Ledger"

    // Patient context set by the hand-overs.
    QString gRoomClassID;
    QString gAccountNumber;
    QString gStationDesc;
    QString gAdmissionDate;
    QString gRoomID;
    QString gSelHospNum;
    QString gSelIdNum;
    QString gCashSearchText;

    // Module flags raised by the patient picker's SetModuleFlags (nothing reads them yet).
    std::array<bool, 10> gModuleFlags{};
    QString gModuleCode;

    // Documents.
    QString gChargeSlipNo;
    QString gDrugLocation;

    // The report currently open, from OpenReport until its viewer closes.
    std::shared_ptr<Report> gReport;

    // Ultrasound-exam lookup.
    QString gExamFilter;
    QString gExamName;
    QString gExamID;

    // The hemodialysis treatment record; reach it through TreatmentRecord() (in
    // treatment/), which creates it on first use.
    std::shared_ptr<clsSaveTreatmentRecord> TreatmentRecord;

    // The program's folder (the executable's folder unless a test injects one).
    QString appPath() const;
    void setAppPath(const QString &path) { m_appPath = path; }
    // A path written as the system writes it ("\Reports\CensusAll.rpt", "/Reports/x.RPT")
    // below the program's folder, with either separator.
    QString appFile(const QString &relative) const;

    // The main window, while it exists, and what the other windows may ask of it.
    QPointer<QWidget> mainForm;
    MainFrame *mainFrame() const;
    // Switches the main window's "Patient's Ledger" item, when there is a main window.
    void setLedgerMenu(bool enabled) const;
    // A line in the main window's status bar, when there is a main window.
    void showStatus(const QString &text) const;

    // Window registry: each task window a single instance, created on first use and gone
    // when closed (windows are created with Qt::WA_DeleteOnClose).
    template <typename W>
    W *existing() const
    {
        auto it = m_windows.constFind(std::type_index(typeid(W)));
        return it == m_windows.constEnd() ? nullptr : qobject_cast<W *>(it->data());
    }
    template <typename W>
    W *window()
    {
        if (W *w = existing<W>())
            return w;
        W *w = new W();
        w->setAttribute(Qt::WA_DeleteOnClose);
        m_windows.insert(std::type_index(typeid(W)), QPointer<QWidget>(w));
        return w;
    }
    // The registered window with that object name ("frmPostCharges"), for windows of
    // another area that cannot name its class; nullptr when none is open.
    QWidget *existingByName(const QString &objectName) const;
    // True when an open window holds typed work not yet saved.
    bool anyUnsavedWork() const;
    // Forgets a window without closing it (e.g. one whose instance is replaced).
    template <typename W>
    void forget() { m_windows.remove(std::type_index(typeid(W))); }

    // Shows a window as a child of the main window's frame when there is one (else as a
    // top-level window) and brings it forward.
    void showChild(QWidget *w);

    // Resets every variable and closes every registered window (tests).
    void reset();

private:
    QString m_appPath;
    QHash<std::type_index, QPointer<QWidget>> m_windows;
};

Session &session();
