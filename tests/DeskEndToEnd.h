#pragma once

// The desk of the whole posting path, for the run of several desks end to end: it builds
// on the posting desk of DeskRun.h and adds the assessment, the cancellation and the
// re-print, each through its own window.

#include "DeskRun.h"

#include "assessments/frmAssessment.h"
#include "charges/frmListCharges.h"
#include "reports/frmReportviewer.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace DeskRun {

// One desk of the whole posting path on a shared sandbox, for `seconds` (at least
// `documents` rounds): each round posts and prints a slip of five lines for the desk's own
// in-patient, saves and prints an assessment for the desk's own cash patient, cancels one
// listed line of its in-patient and re-prints the slip just posted, each through its
// window with every question answered Yes/OK. It prints one line per document:
// "post <slip>", "assess <number>", "cancel <line>" or "reprint <slip>", then "ok" when
// the document showed this desk's lines only and in full.
inline int runEndToEnd(const QString &folder, const QString &programFolder, const QString &desk, int documents,
                       int seconds)
{
    Session &s = session();
    if (!openDesk(folder, programFolder))
        return 2;
    QString lastMessage;
    MessageBox::setAnswerer([&](const MessageBox::Shown &m) {
        lastMessage = m.text;
        return m.buttons == MessageBox::YesNo ? MessageBox::Yes : MessageBox::OK;
    });
    QString viewed;
    frmReportviewer::modalHook() = [&](frmReportviewer *v) {
        viewed = s.gReport ? s.gReport->renderedFragments().join(QLatin1Char('\n')) : QString();
        v->reject();
    };
    // A bad document is shown on the error channel, for the run's log.
    const auto say = [&](const QString &what, const QString &number, bool ok) {
        if (!ok)
            std::fprintf(stderr, "desk %s, %s %s showed:\n%s\n", qPrintable(desk), qPrintable(what), qPrintable(number),
                         qPrintable(viewed));
        std::printf("%s %s %s\n", qPrintable(what), qPrintable(number), ok ? "ok" : "bad");
        std::fflush(stdout);
    };
    const int d = desk.toInt();
    PatientContext patient = inPatient(QStringLiteral("A"), QStringLiteral("2620%1").arg(d, 2, 10, QLatin1Char('0')));
    patient.hospitalNumber = QStringLiteral("1003%1").arg(d, 2, 10, QLatin1Char('0'));
    patient.firstName = desk;
    auto *post = s.window<frmPostCharges>();
    post->receivePatient(patient);
    auto *list = s.window<frmListCharges>();
    list->receivePatient(patient);
    list->show();
    // "List" pressed again while another desk holds the database, until it lists without a
    // message.
    const auto listCharges = [&] {
        return retrySave([&] {
            lastMessage.clear();
            QTest::mouseClick(list->cmdList, Qt::LeftButton);
            return lastMessage.isEmpty();
        }, lastMessage);
    };
    const QString mark = QStringLiteral("DESK-") + desk + QLatin1Char('-');
    const QString cashName = QStringLiteral("DESK%1, CASH").arg(desk);

    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < documents || clock.elapsed() < seconds * 1000LL; ++i) {
        // Posting and its slip.
        QString slip;
        if (!postSlip(*post, mark, i, lastMessage, slip))
            return 3;
        const QString slipNo = s.gChargeSlipNo;
        say(QStringLiteral("post"), slipNo, ownLines(slip, mark, i) == 5);

        // An assessment of one session, saved and printed.
        {
            frmAssessment w;
            w.show();
            w.receiveCashPatient({cashName, QStringLiteral("W1%1").arg(d, 5, 10, QLatin1Char('0')), QString(),
                                  QStringLiteral("A")});
            w.activateWindow();
            w.grdTable->setFocus();
            QCoreApplication::processEvents();
            // Department, code, then on through the price to the quantity, as a cashier types.
            for (const QString &text : {QStringLiteral("HC"), QStringLiteral("HC001"), QString(), QStringLiteral("1")}) {
                w.txtEntry->selectAll();
                if (!text.isEmpty())
                    QTest::keyClicks(w.txtEntry, text);
                QTest::keyClick(w.txtEntry, Qt::Key_Return);
            }
            const QString gross = w.txtGross->text();
            viewed.clear();
            if (!retrySave([&] {
                    QTest::mouseClick(w.cmdPrint, Qt::LeftButton);
                    return w.result() == QDialog::Accepted;
                }, lastMessage))
                return 3;
            say(QStringLiteral("assess"), s.gChargeSlipNo,
                viewed.count(QStringLiteral("HEMODIALYSIS SESSION")) == 1 && gross.toDouble() > 0
                    && viewed.count(QLatin1Char('>') + gross + QLatin1Char('<')) == 3);   // price, amount and total
        }

        // Cancel one listed line of this desk's in-patient, then re-print the slip.
        if (!listCharges())
            return 3;
        const int rows = list->mshflexList->isVisible() ? list->mshflexList->Rows() - 1 : 0;
        int row = rows > 0 ? 1 + int(QRandomGenerator::global()->bounded(rows)) : 0;
        if (row > 0) {
            const QString lineId = list->mshflexList->TextMatrix(row, 9);
            const QString particular = list->mshflexList->TextMatrix(row, 3);
            bool gone = false;
            if (!retrySave([&] {
                    list->mshflexList->setRow(row);
                    QTest::mouseClick(list->cmdOption[1], Qt::LeftButton);
                    if (!listCharges())
                        return false;
                    const int left = list->mshflexList->isVisible() ? list->mshflexList->Rows() - 1 : 0;
                    gone = true;
                    for (int r = 1; r <= left; ++r)
                        if (list->mshflexList->TextMatrix(r, 9) == lineId) {
                            gone = false;
                            row = r;
                        }
                    return gone;
                }, lastMessage))
                return 3;
            say(QStringLiteral("cancel"), lineId, particular.startsWith(mark));
        }
        const int left = list->mshflexList->isVisible() ? list->mshflexList->Rows() - 1 : 0;
        for (int r = 1; r <= left; ++r) {
            if (list->mshflexList->TextMatrix(r, 6).trimmed() != slipNo)
                continue;
            viewed.clear();
            if (!retrySave([&] {
                    list->mshflexList->setRow(r);
                    QTest::mouseClick(list->cmdOption[0], Qt::LeftButton);
                    return !viewed.isEmpty();
                }, lastMessage))
                return 3;
            const int own = ownLines(viewed, mark, i);
            say(QStringLiteral("reprint"), slipNo, own >= 1 && own <= 5);
            break;
        }
    }
    frmReportviewer::modalHook() = {};
    MessageBox::setAnswerer({});
    s.reset();
    return 0;
}

} // namespace DeskRun
