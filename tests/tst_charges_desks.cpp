// Several desk processes saving slips against one sandbox at once: every slip gets its own
// number, every slip is complete, and each desk's slip shows its own lines only.

#include "DeskRun.h"
#include "TestSupport.h"

#include <QApplication>
#include <QSet>
#include <QtTest>

// Starts this same program several times as separate desk processes on one sandbox, then checks
// their reports against the database. A desk process enters through main with --desk and goes to
// DeskRun, while the plain start runs the test and collects one line of text per slip.
class tst_charges_desks : public QObject
{
    Q_OBJECT
private slots:
    void desksSavingAtOnce()
    {
        TestSandbox sb;
        const int desks = 4, slips = 8;
        const QStringList lines =
            DeskRun::runDesks(QCoreApplication::applicationFilePath(), sb.folder(), desks, slips);
        QCOMPARE(lines.size(), desks * slips);
        QSet<QString> numbers;
        for (const QString &l : lines) {
            QVERIFY2(l.endsWith(QStringLiteral(" ok")), qPrintable(l));
            numbers.insert(l.section(QLatin1Char(' '), 0, 0));
        }
        // A set drops duplicates, so two desks given the same number would make it smaller than
        // 32.
        QCOMPARE(numbers.size(), desks * slips);
        auto c = sb.connect();
        // The counter starts at 1024 and 4 desks of 8 slips move it to 1056; a lost update would
        // leave it lower.
        QCOMPARE(c->execute(QStringLiteral("select ChargeSlip from Clinical_Area..tbEarCareChargeSlip")).value(0, 0).toInt(),
                 1024 + desks * slips);
        const RecordSet perSlip = c->execute(QStringLiteral(
            "select RefNum, count(*) as n, sum(Amount) as total from Clinical_Area..tbEarCareCharges "
            "where Description like 'DESK-%' group by RefNum"));
        QCOMPARE(int(perSlip.RecordCount()), desks * slips);
        for (qsizetype r = 0; r < perSlip.RecordCount(); ++r) {
            QCOMPARE(perSlip.value(r, 1), QStringLiteral("5"));
            QVERIFY(numbers.contains(perSlip.value(r, 0)));
        }
    }
};

int main(int argc, char *argv[])
{
    // Checked before the test object exists, so a desk process does not start desks of its own.
    if (argc == 5 && qstrcmp(argv[1], "--desk") == 0) {
        QApplication app(argc, argv);
        return DeskRun::run(QString::fromLocal8Bit(argv[2]), QStringLiteral(TALVENKEL_BINARY_DIR),
                            QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4]).toInt());
    }
    QApplication app(argc, argv);
    tst_charges_desks t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_charges_desks.moc"
