#pragma once

// One desk process on a shared sandbox, for the test and the benchmark of several desks
// saving at once: it saves slips of five lines, each line marked with the desk's name, and
// prints one line per slip: the slip number, then "ok" when the slip it read held exactly
// its own five lines.

#include "charges/ChargeGridEditor.h"
#include "charges/frmPostCharges.h"
#include "components/clsCodeSearch.h"
#include "components/clsDrug.h"
#include "platform/db/Connection.h"
#include "platform/report/Report.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/MessageBox.h"
#include "session/Session.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>
#include <functional>
#include <QRegularExpression>
#include <QStringList>
#include <cstdio>

namespace DeskRun {

// The in-patient the charge tests post for.
inline PatientContext inPatient(const QString &roomClass = QStringLiteral("C"), const QString &admission = QStringLiteral("261001"))
{
    PatientContext p;
    p.patientType = QStringLiteral("I");
    p.lastName = QStringLiteral("DELA CRUZ");
    p.firstName = QStringLiteral("JUAN");
    p.middleName = QStringLiteral("SANTOS");
    p.hospitalNumber = QStringLiteral("100201");
    p.admissionNumber = admission;
    p.room = QStringLiteral("101");
    p.roomClassId = roomClass;
    p.accountNumber = QStringLiteral("ACC-261001");
    p.stationDesc = QStringLiteral("NORTH WING");
    p.admittingDoctor = QStringLiteral("DR. RODOLFO ALCANTARA");
    return p;
}

// The components charge entry uses, on the session connection.
inline void giveComponents()
{
    Session &s = session();
    s.gCodeSearch = std::make_shared<clsCodeSearch>();
    s.gCodeSearch->Connection = s.gConnection;
    s.gDrug = std::make_shared<clsDrug>();
    s.gListDrugs = std::make_shared<clsListDrugs>();
    s.gDrugList = std::make_shared<clsListGeneric>();
}

// Presses `save` again a moment later while another desk holds the database or takes the
// number first, as a cashier would; false when it has not saved within a minute.
inline bool retrySave(const std::function<bool()> &save, const QString &lastMessage)
{
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        bool saved = false;
        try {
            saved = save();
        } catch (const DbError &e) {
            if (e.Number() != DbError::Busy)
                throw;
        }
        if (saved)
            return true;
        if (waited.elapsed() > 60000) {
            std::fprintf(stderr, "%s\n", qPrintable(lastMessage));
            return false;
        }
        QThread::msleep(1 + QRandomGenerator::global()->bounded(10));
    }
}

// The desk lines on a slip: how many are slip `i`'s of this desk, or -1 when the slip shows
// any other slip's or desk's line.
inline int ownLines(const QString &slip, const QString &mark, int i)
{
    static const QRegularExpression anyMark(QStringLiteral("DESK-[^-<]+-\\d+-\\d"));
    int own = 0;
    for (auto it = anyMark.globalMatch(slip); it.hasNext();) {
        if (!it.next().captured(0).startsWith(mark + QString::number(i) + QLatin1Char('-')))
            return -1;
        ++own;
    }
    return own;
}

// Saves slip `i` of five lines marked `mark` on the posting window and gives the slip
// printed.
inline bool postSlip(frmPostCharges &w, const QString &mark, int i, const QString &lastMessage, QString &slip)
{
    for (int r = 1; r <= 5; ++r) {
        w.grdTable->setTextMatrix(r, ChargeGridEditor::colDepartment, QStringLiteral("ER"));
        w.grdTable->setTextMatrix(r, ChargeGridEditor::colParticular, mark + QStringLiteral("%1-%2").arg(i).arg(r));
        w.grdTable->setTextMatrix(r, 4, QStringLiteral("1"));
        w.grdTable->setTextMatrix(r, ChargeGridEditor::colAmount, QStringLiteral("%1.00").arg(r * 10));
    }
    if (!retrySave([&] { return w.SaveCharges(); }, lastMessage))
        return false;
    Session &s = session();
    slip = s.gReport ? s.gReport->renderedFragments().join(QLatin1Char('\n')) : QString();
    return true;
}

// A fresh session on the shared sandbox with the components charge entry uses; false (and
// why, on the error channel) when the sandbox does not open.
inline bool openDesk(const QString &folder, const QString &programFolder)
{
    Session &s = session();
    s.reset();
    s.setAppPath(programFolder);
    try {
        s.gConnection = Connection::openSandbox(folder);
    } catch (const DbError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.Description()));
        return false;
    }
    s.gConnection->setCommandTimeout(30);
    giveComponents();
    return true;
}

inline int run(const QString &folder, const QString &programFolder, const QString &desk, int slips)
{
    Session &s = session();
    if (!openDesk(folder, programFolder))
        return 2;
    QString lastMessage;
    MessageBox::setAnswerer([&](const MessageBox::Shown &m) {
        lastMessage = m.text;
        return MessageBox::OK;
    });
    auto *w = s.window<frmPostCharges>();
    PatientContext p = inPatient(QStringLiteral("A"));
    p.firstName = desk;
    w->receivePatient(p);
    const QString mark = QStringLiteral("DESK-") + desk + QLatin1Char('-');
    for (int i = 0; i < slips; ++i) {
        QString slip;
        if (!postSlip(*w, mark, i, lastMessage, slip))
            return 3;
        std::printf("%s %s\n", qPrintable(s.gChargeSlipNo), ownLines(slip, mark, i) == 5 ? "ok" : "bad");
        std::fflush(stdout);
    }
    MessageBox::setAnswerer({});
    s.reset();
    return 0;
}

// Starts `desks` processes of this program in desk mode, waits for all, and gives every
// line they printed.
inline QStringList runDesks(const QString &program, const QString &folder, int desks, int slips,
                            const QStringList &extra = {}, int waitMs = 600000)
{
    QList<QProcess *> children;
    for (int d = 0; d < desks; ++d) {
        auto *p = new QProcess;
        p->setProgram(program);
        p->setArguments(QStringList{QStringLiteral("--desk"), folder, QString::number(d), QString::number(slips)} + extra);
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start();
        children << p;
    }
    QStringList lines;
    for (QProcess *p : children) {
        p->waitForFinished(waitMs);
        lines << QString::fromUtf8(p->readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        if (p->exitCode() != 0)
            lines << QStringLiteral("desk failed with %1").arg(p->exitCode());
        delete p;
    }
    return lines;
}

} // namespace DeskRun
