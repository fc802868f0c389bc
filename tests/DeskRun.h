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

#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <cstdio>

namespace DeskRun {

inline int run(const QString &folder, const QString &programFolder, const QString &desk, int slips)
{
    Session &s = session();
    s.reset();
    s.setAppPath(programFolder);
    try {
        s.gConnection = Connection::openSandbox(folder);
    } catch (const DbError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.Description()));
        return 2;
    }
    s.gConnection->setCommandTimeout(30);
    s.gCodeSearch = std::make_shared<clsCodeSearch>();
    s.gCodeSearch->Connection = s.gConnection;
    s.gDrug = std::make_shared<clsDrug>();
    QString lastMessage;
    MessageBox::setAnswerer([&](const MessageBox::Shown &m) {
        lastMessage = m.text;
        return MessageBox::OK;
    });
    auto *w = s.window<frmPostCharges>();
    PatientContext p;
    p.lastName = QStringLiteral("DESK");
    p.firstName = desk;
    p.hospitalNumber = QStringLiteral("100201");
    p.admissionNumber = QStringLiteral("261001");
    p.room = QStringLiteral("101");
    p.roomClassId = QStringLiteral("A");
    w->receivePatient(p);
    const QString mark = QStringLiteral("DESK-") + desk + QLatin1Char('-');
    for (int i = 0; i < slips; ++i) {
        for (int r = 1; r <= 5; ++r) {
            w->grdTable->setTextMatrix(r, ChargeGridEditor::colDepartment, QStringLiteral("ER"));
            w->grdTable->setTextMatrix(r, ChargeGridEditor::colParticular, mark + QStringLiteral("%1-%2").arg(i).arg(r));
            w->grdTable->setTextMatrix(r, 4, QStringLiteral("1"));
            w->grdTable->setTextMatrix(r, ChargeGridEditor::colAmount, QStringLiteral("%1.00").arg(r * 10));
        }
        // Another desk holding the database or taking the number first: the cashier
        // presses Save/Print again.
        for (int attempt = 0;; ++attempt) {
            bool saved = false;
            try {
                saved = w->SaveCharges();
            } catch (const DbError &e) {
                if (e.Number() != DbError::Busy)
                    throw;
            }
            if (saved)
                break;
            if (attempt > 200) {
                std::fprintf(stderr, "%s\n", qPrintable(lastMessage));
                return 3;
            }
        }
        const QString slip = s.gReport ? s.gReport->renderedFragments().join(QLatin1Char('\n')) : QString();
        static const QRegularExpression anyMark(QStringLiteral("DESK-[^-<]+-\\d+-\\d"));
        int own = 0, other = 0;
        for (auto it = anyMark.globalMatch(slip); it.hasNext();) {
            if (it.next().captured(0).startsWith(mark + QString::number(i) + QLatin1Char('-')))
                ++own;
            else
                ++other;
        }
        std::printf("%s %s\n", qPrintable(s.gChargeSlipNo), own == 5 && other == 0 ? "ok" : "bad");
        std::fflush(stdout);
    }
    MessageBox::setAnswerer({});
    s.reset();
    return 0;
}

// Starts `desks` processes of this program running run(), waits for all, and gives every
// line they printed.
inline QStringList runDesks(const QString &program, const QString &folder, int desks, int slips)
{
    QList<QProcess *> children;
    for (int d = 0; d < desks; ++d) {
        auto *p = new QProcess;
        p->setProgram(program);
        p->setArguments({QStringLiteral("--desk"), folder, QString::number(d), QString::number(slips)});
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start();
        children << p;
    }
    QStringList lines;
    for (QProcess *p : children) {
        p->waitForFinished(600000);
        lines << QString::fromUtf8(p->readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        if (p->exitCode() != 0)
            lines << QStringLiteral("desk failed with %1").arg(p->exitCode());
        delete p;
    }
    return lines;
}

} // namespace DeskRun
