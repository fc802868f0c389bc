#pragma once

#include <QDialog>

class FlexGrid;
class QLabel;
class QPushButton;

// The pending nursing requests: the user double-clicks the one to charge, and its patient
// and exam lines go into "Post Charges". Borderless, centred on the main window, modal;
// it closes itself when it hands a request over.
class frmNursingRequest : public QDialog
{
    Q_OBJECT
public:
    explicit frmNursingRequest(QWidget *parent = nullptr);
    ~frmNursingRequest() override;

    // Reads the pending requests into the list.
    void loadRequests();
    // Hands the current request over to the posting window (double-click or Enter).
    void takeRequest();
    // Loads the admission's exam lines of the current request into the posting window's
    // grid (the statement is sent once).
    void LoadExam(const QString &admissionNumber);
    // Prints the consultation form of the request.
    void PrintConsultation(const QString &strRequestNum);
    // Revokes the current request (its button is disabled).
    void cmdCancel_Click();

    static QString revokeQuestion() { return QStringLiteral("Are you sure to revoke the request?"); }
    static QString revokedMessage() { return QStringLiteral("Request has been revoked."); }

    QLabel *lblTitle = nullptr;
    QLabel *lblHint = nullptr;
    FlexGrid *grdRequest = nullptr;
    QPushButton *Command1 = nullptr;   // "&Print RequestForm", hidden
    QPushButton *cmdCancel = nullptr;  // "&Cancel Request", disabled
    QPushButton *cmdClose = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    // The current row when it is a listed request; -1 otherwise.
    int requestRow() const;
    int m_requests = 0;
    bool m_placed = false;
};
