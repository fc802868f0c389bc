// The patient picker and the hand-over into the posting, list and ledger windows, driven
// through the real windows inside the main frame against a fresh sandbox.

#include "TestSupport.h"
#include "tst_patients_fixture.h"

#include "charges/frmListCharges.h"
#include "charges/frmPostCharges.h"
#include "components/clsPatientSearch.h"
#include "patients/frmSearchPatient.h"
#include "platform/db/DbError.h"
#include "platform/db/SqliteBackend.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/MessageBox.h"
#include "session/Session.h"
#include "patients/frmLedger.h"
#include "shell/frmMain.h"

#include <QAccessible>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QtTest>

namespace {
// Compared with the whole statement text that the connection's observer receives, ignoring case,
// so other statements run by the windows never enter m_sent.
const QString kGetPatient = QStringLiteral("Clinical_Area..spEarCare_GetPatient");
// closedAccountRefused compares this text in full, while accountClosedAfterListingIsRefused checks
// only how its message starts.
const QString kClosed = QStringLiteral(
    "Patient's Account has already been closed, If you have charges to adjust, pls. notify the billing for further instructions.");

// Reads one column of the top-level rows from top to bottom, so comparing the result checks which
// rows are listed and also their order. An empty tree gives an empty list.
QStringList column(QTreeWidget *list, int col)
{
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        out << list->topLevelItem(i)->text(col);
    return out;
}

// A missing box gives a marker such as "<no box txtDob>" instead of a null access, so the failed
// comparison in the test names the box that could not be found.
QString box(QWidget *w, const char *name)
{
    auto *b = w->findChild<QLineEdit *>(QLatin1String(name));
    return b ? b->text() : QStringLiteral("<no box %1>").arg(QLatin1String(name));
}

// Every box the hand-over wrote shows its text from the start: a long name keeps its
// beginning in view.
void verifyShownFromStart(QWidget *w, const QStringList &names)
{
    // A failed check returns from this helper only. The calling test is marked as failed but
    // carries on with its next line.
    for (const QString &name : names) {
        auto *b = w->findChild<QLineEdit *>(name);
        QVERIFY2(b, qPrintable(name));
        // QLineEdit::setText leaves the cursor at the end of the text, so position 0 means the
        // code that filled the box moved it back afterwards.
        QVERIFY2(b->cursorPosition() == 0, qPrintable(name));
    }
}
// Object names that the posting and the list window have in common, which lets one set of checks
// serve both. The ledger has differently named boxes and passes its own list.
const QStringList kHeaderBoxes = {QStringLiteral("txtLastName"), QStringLiteral("txtFirstName"), QStringLiteral("txtMiddleName"),
                                  QStringLiteral("txtSex"), QStringLiteral("txtDob"), QStringLiteral("txtAge"),
                                  QStringLiteral("txtPno"), QStringLiteral("txtId"), QStringLiteral("txtRoom"),
                                  QStringLiteral("txtDateAdmitted"), QStringLiteral("txtDoctor")};

// A double-click as the user makes it: the first click presses the row.
void doubleClick(QTreeWidget *list, QTreeWidgetItem *item)
{
    // visualItemRect gives viewport coordinates, so the clicks below go to the viewport and not to
    // the tree widget, whose origin differs by the header and the frame.
    const QPoint at = list->visualItemRect(item).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
}

// The picker's searches need the sandbox's patient search procedure.
bool noSearchProcedure()
{
    // An empty procedure text is taken to mean that the sandbox does not have the procedure.
    return SqliteBackend::procedureText(QStringLiteral("Clinical_Area"), QStringLiteral("spEarCare_GetPatient")).isEmpty();
}
// This is a macro because QSKIP returns from the function it is written in. Inside a helper
// function it would leave only the helper, and the test would run on without the procedure. Tests
// that set the selection themselves and call a hand-over directly go without it.
#define NEEDS_SEARCH_PROCEDURE() \
    if (noSearchProcedure()) \
        QSKIP("the sandbox has no Clinical_Area..spEarCare_GetPatient")

// Deferred deletions normally wait for the event loop. Delivering them here lets a test ask at
// once whether the picker still exists, and existing<>() looks for it without creating one. Once
// this returns true, an earlier frmSearchPatient pointer must not be used again.
bool pickerGone()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return session().existing<frmSearchPatient>() == nullptr;
}
} // namespace

// Each test runs between its own init and cleanup, with a new sandbox, session connection and main
// window, so no test relies on another. Tests steer the windows through the session's fields:
// gSearchMode and gPatientType decide what a search sends, while gSelIdNum and gSelHospNum name
// the patient that a hand-over loads. Some tests choose a row in the list, others set the
// selection fields and call the hand-over directly.
class TestPatients : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestSandbox> m_sb;
    // Owned by the test: created in init and deleted in cleanup.
    frmMain *m_main = nullptr;
    // Filled by the observer set in init. A search that is made to fail is recorded too, because
    // the entry is added before the throw.
    QList<QPair<QString, QVariantList>> m_sent;   // patient searches sent
    // While true, the observer answers each patient search with a DbError timeout.
    bool m_failSearch = false;

    // "post" gives the posting window and any other value the list window. The common QWidget type
    // is enough because box() finds the fields by object name.
    QWidget *chargeWindow(const QString &which)
    {
        if (which == QLatin1String("post"))
            return session().window<frmPostCharges>();
        return session().window<frmListCharges>();
    }

    // The picker as the asking window opens it.
    frmSearchPatient *openPicker(const QString &mode, const QString &type)
    {
        // Both fields must be set before open(), because opening can search at once: in Post mode
        // with type "I" the first search has already gone out when this helper returns.
        session().gSearchMode = mode;
        session().gPatientType = type;
        frmSearchPatient *p = frmSearchPatient::open();
        // Lets the events already queued by the opening run before the test looks at the picker.
        QTest::qWait(0);
        return p;
    }

    void search(frmSearchPatient *p, const QString &text)
    {
        // setText puts the text in without key events, so a value such as " XANADU " stands in the
        // box as a whole before the button is pressed.
        p->txtLastName->setText(text);
        QTest::mouseClick(p->cmdSearch, Qt::LeftButton);
    }

    void selectRow(frmSearchPatient *p, const QString &admission)
    {
        // Column 1 holds the admission number. The match is exact, so a part of a number finds
        // nothing.
        const auto found = p->ListView1->findItems(admission, Qt::MatchExactly, 1);
        QVERIFY(!found.isEmpty());
        // Makes the row current without a mouse click, so nothing that depends on a click in the
        // list happens here. Compare rowClickAndClosingSwitchTheLedgerMenu.
        p->ListView1->setCurrentItem(found.first());
    }

private slots:
    void init()
    {
        // The sandbox comes first, since the fixture rows, the search component and the main
        // window below all work on the session connection that it provides.
        m_sb = std::make_unique<TestSandbox>();
        TestSupport::useSandbox(*m_sb);
        PatientFixture::add(*session().gConnection);
        session().gPatientSearch = std::make_shared<clsPatientSearch>();
        QVERIFY(session().gPatientSearch->InitConnection(session().gConnection, QString()));
        m_sent.clear();
        m_failSearch = false;
        // The observer does two jobs: it records the parameters of each patient search, and it can
        // make the search fail. An exception thrown here reaches the picker as a database error,
        // so no real timeout is needed.
        session().gConnection->setObserver([this](const QString &s, const QVariantList &v) {
            if (s.compare(kGetPatient, Qt::CaseInsensitive) == 0) {
                m_sent.append({s, v});
                if (m_failSearch)
                    throw DbError(DbError::Timeout, QStringLiteral("The search took too long."));
            }
        });
        m_main = new frmMain;
        m_main->resize(1500, 1000);
        m_main->show();
        // The focus checks in these tests need an active window, so the main window must be on
        // screen before it is activated.
        QVERIFY(QTest::qWaitForWindowExposed(m_main));
        QApplication::setActiveWindow(m_main);
    }
    void cleanup()
    {
        // The session is reset while the main window still exists, then the window is deleted, and
        // the sandbox goes last so that its database outlives both.
        session().reset();
        delete m_main;
        m_main = nullptr;
        m_sb.reset();
    }

    // --- the picker ---------------------------------------------------------------

    void loadsAndLooksAsWritten()
    {
        NEEDS_SEARCH_PROCEDURE();
        // In Post mode the picker takes its search text from this box, so it has to be filled
        // before the picker opens.
        session().window<frmPostCharges>()->txtLastName->setText(QStringLiteral("XAN"));
        frmSearchPatient *p = openPicker(QStringLiteral("Post"), QStringLiteral("I"));
        QCOMPARE(p->windowTitle(), QStringLiteral("Patient List"));
        auto *sub = qobject_cast<QMdiSubWindow *>(p->parentWidget());
        QVERIFY(sub && sub->mdiArea() == m_main->mdiArea());
        // At 15 twips to the pixel, 3500 / 15 = 233.3 and 1000 / 15 = 66.7, which round to 233 and
        // 67.
        QCOMPARE(sub->pos(), QPoint(233, 67));   // 3500, 1000 twips
        QCOMPARE(p->ListView1->columnCount(), 5);
        const QStringList headers = {QStringLiteral("HOSPITAL #"), QStringLiteral("ADMISSION #"), QStringLiteral("PATIENT NAME"),
                                     QStringLiteral("ADMISSION DATE"), QStringLiteral("BILLING DATE")};
        const int widths[] = {87, 87, 147, 120, 120};
        for (int c = 0; c < 5; ++c) {
            QCOMPARE(p->ListView1->headerItem()->text(c), headers[c]);
            QCOMPARE(p->ListView1->columnWidth(c), widths[c]);
        }
        QVERIFY(!p->ListView1->rootIsDecorated());
        // Neither option button is checked although the type is "I". The search below therefore
        // takes its type from the session and not from the buttons.
        QVERIFY(!p->optPatientType[0]->isChecked() && !p->optPatientType[1]->isChecked());
        // Post mode: listed from the posting window's text; the picker's own box empty.
        QVERIFY(p->txtLastName->text().isEmpty());
        // Exactly one search, the one made by opening; the search button has not been pressed.
        QCOMPARE(m_sent.size(), 1);
        QCOMPARE(m_sent[0].second, (QVariantList{QStringLiteral("I"), QStringLiteral("XAN")}));
        QCOMPARE(column(p->ListView1, 1), (QStringList{QStringLiteral("990002"), QStringLiteral("990003")}));
        // The later date stands first, so the rows are not in date order as the search returns
        // them. headerClicksFlipTheOrder builds on this.
        QCOMPARE(column(p->ListView1, 3), (QStringList{QStringLiteral("11/20/2026"), QStringLiteral("10/02/2026")}));
        // The empty billing date of 990002 marks an open account. 990003 has one, and that is why
        // closedAccountRefused picks it.
        QCOMPARE(column(p->ListView1, 4), (QStringList{QString(), QStringLiteral("10/09/2026")}));
        QVERIFY(!p->ListView1->topLevelItem(0)->icon(0).isNull());
        // Showing it again while it is open makes no new search.
        QCOMPARE(frmSearchPatient::open(), p);
        QCOMPARE(m_sent.size(), 1);
        TestSupport::saveShot(m_main, QStringLiteral("patients_picker"));
    }

    void typedTextUpperCasedAndEnterSearches()
    {
        NEEDS_SEARCH_PROCEDURE();
        frmSearchPatient *p = openPicker(QStringLiteral("List"), QStringLiteral("I"));
        // Drops whatever the opening sent, so the count of 1 below belongs to the Enter key alone.
        m_sent.clear();
        p->txtLastName->setFocus();
        // Real key presses, because the upper-casing is tested as the user types. The mixed-case
        // "xanD" covers letters that change and one that is already a capital.
        QTest::keyClicks(p->txtLastName, QStringLiteral("xanD"));
        QCOMPARE(p->txtLastName->text(), QStringLiteral("XAND"));
        QTest::keyClick(p->txtLastName, Qt::Key_Return);
        // Enter in the text box moves the focus to the search button as well as searching.
        QCOMPARE(QApplication::focusWidget(), p->cmdSearch);
        QCOMPARE(m_sent.size(), 1);
        QCOMPARE(m_sent[0].second, (QVariantList{QStringLiteral("I"), QStringLiteral("XAND")}));
        // "XAND" matches XANDER but not XANADU, whose fourth letter is an A, so one row remains.
        QCOMPARE(column(p->ListView1, 0), QStringList{QStringLiteral("T90003")});
        // The search text goes as typed, blanks included.
        search(p, QStringLiteral(" XANADU "));
        QCOMPARE(m_sent.last().second, (QVariantList{QStringLiteral("I"), QStringLiteral(" XANADU ")}));
        // A search matching nobody empties the list and shows no message.
        MessageBoxHook hook;
        // The hook was created just before this search, so its count covers this search only.
        search(p, QStringLiteral("NOBODY-BY-THIS-NAME"));
        QCOMPARE(p->ListView1->topLevelItemCount(), 0);
        QCOMPARE(hook.count(), 0);
    }

    void ledgerModeSearchesByAdmissionNumber()
    {
        NEEDS_SEARCH_PROCEDURE();
        // Ledger mode reads the admission number from the ledger window, so the number must be
        // there before the picker opens.
        session().window<frmLedger>()->txtIDNum->setText(QStringLiteral("990002"));
        frmSearchPatient *p = openPicker(QStringLiteral("Ledger"), QStringLiteral("I"));
        QCOMPARE(m_sent.size(), 1);
        // The same procedure is called with the same two parameters; the admission number simply
        // takes the place of the name.
        QCOMPARE(m_sent[0].second, (QVariantList{QStringLiteral("I"), QStringLiteral("990002")}));
        QCOMPARE(column(p->ListView1, 0), QStringList{QStringLiteral("T90002")});
    }

    void otherPatientTypeSendsNothing_data()
    {
        QTest::addColumn<QString>("type");
        QTest::newRow("W") << QStringLiteral("W");
        QTest::newRow("C") << QStringLiteral("C");
        QTest::newRow("empty") << QString();
        // Shows that the type is compared with regard to case: "I" searches, "i" does not.
        QTest::newRow("lower-case i") << QStringLiteral("i");
    }
    void otherPatientTypeSendsNothing()
    {
        QFETCH(QString, type);
        // Gives the opening a text to search for, so an empty m_sent is due to the patient type
        // and not to an empty box.
        session().window<frmPostCharges>()->txtLastName->setText(QStringLiteral("XAN"));
        frmSearchPatient *p = openPicker(QStringLiteral("Post"), type);
        search(p, QStringLiteral("XAN"));
        // Covers both chances to search, the opening and the button. As the procedure is never
        // called, this test needs no skip.
        QCOMPARE(m_sent.size(), 0);
        QCOMPARE(p->ListView1->topLevelItemCount(), 0);
    }

    void closedAccountRefused()
    {
        NEEDS_SEARCH_PROCEDURE();
        MessageBoxHook hook;
        frmPostCharges *post = session().window<frmPostCharges>();
        frmSearchPatient *p = openPicker(QStringLiteral("Post"), QStringLiteral("I"));
        // Of the fixture's patients this lists XANDER, admission 990003, whose billing date is
        // already set.
        search(p, QStringLiteral("XAND"));
        selectRow(p, QStringLiteral("990003"));
        doubleClick(p->ListView1, p->ListView1->currentItem());
        QCOMPARE(hook.count(), 1);
        QCOMPARE(hook.last(), kClosed);
        QCOMPARE(hook.shown()[0].title, QStringLiteral("Message"));
        QCOMPARE(hook.shown()[0].icon, MessageBox::Exclamation);
        QCOMPARE(hook.shown()[0].buttons, MessageBox::OKOnly);
        // The selection fields are written even though the account is refused, so a filled
        // gSelIdNum does not mean that a patient was handed over.
        QCOMPARE(session().gSelHospNum, QStringLiteral("T90003"));
        QCOMPARE(session().gSelIdNum, QStringLiteral("990003"));
        // The picker stays open after this refusal, so the user can choose another row.
        QVERIFY(!pickerGone());
        // A single blank is what the box holds when the window is new, so the window was not
        // touched. A hand-over that fails later leaves an empty string instead, as in
        // unconfirmedPatientLeavesNoEarlierPatient.
        QCOMPARE(post->txtFirstName->text(), QStringLiteral(" "));
    }

    void characterKeysChooseLikeDoubleClick_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("text");   // empty: a double-click
        // Key 0 stands for the double-click; the test branches on it.
        QTest::newRow("double-click") << 0 << QString();
        QTest::newRow("letter") << int(Qt::Key_A) << QStringLiteral("a");
        QTest::newRow("digit") << int(Qt::Key_7) << QStringLiteral("7");
        QTest::newRow("Enter") << int(Qt::Key_Return) << QStringLiteral("\r");
        // Backspace and Enter carry a character in their key event just as letters do, so they
        // choose the row too. Arrow keys carry none and only move, see arrowKeysOnlyMove.
        QTest::newRow("Backspace") << int(Qt::Key_Backspace) << QStringLiteral("\b");
    }
    // Escape leaves the list without choosing: the highlighted patient is not charged.
    void escapeClosesWithoutChoosing()
    {
        NEEDS_SEARCH_PROCEDURE();
        MessageBoxHook hook;
        frmPostCharges *post = session().window<frmPostCharges>();
        // "XANA" matches XANADU alone, so there is one row that could be chosen by mistake.
        post->txtLastName->setText(QStringLiteral("XANA"));
        session().showChild(post);
        frmSearchPatient *p = openPicker(QStringLiteral("Post"), QStringLiteral("I"));
        QCOMPARE(p->ListView1->topLevelItemCount(), 1);
        p->ListView1->setFocus();
        QTest::keyClick(p->ListView1, Qt::Key_Escape);
        QVERIFY(pickerGone());
        QCOMPARE(hook.count(), 0);
        // Both boxes still hold their initial blank, so no hand-over was started, not even one
        // that failed.
        QCOMPARE(post->txtFirstName->text(), QStringLiteral(" "));
        QCOMPARE(post->txtId->text(), QStringLiteral(" "));
    }

    void characterKeysChooseLikeDoubleClick()
    {
        NEEDS_SEARCH_PROCEDURE();
        QFETCH(int, key);
        QFETCH(QString, text);
        MessageBoxHook hook;
        frmPostCharges *post = session().window<frmPostCharges>();
        post->txtLastName->setText(QStringLiteral("XANA"));
        session().showChild(post);
        frmSearchPatient *p = openPicker(QStringLiteral("Post"), QStringLiteral("I"));
        QCOMPARE(p->ListView1->topLevelItemCount(), 1);
        p->ListView1->setFocus();
        // Switched on by hand so that the check for a disabled item further down shows a change
        // made by the choice, and not just the state the menu was in before.
        m_main->mnuMLedger->setEnabled(true);
        // The key cases use sendKeyEvent because it takes the event's text as an argument, so the
        // test decides which character arrives with the key.
        if (key == 0)
            doubleClick(p->ListView1, p->ListView1->topLevelItem(0));
        else
            QTest::sendKeyEvent(QTest::Click, p->ListView1, Qt::Key(key), text, Qt::NoModifier);
        QCOMPARE(hook.count(), 0);
        // The picker is destroyed by the choice. From here on only the session, the posting window
        // and the main window may be used.
        QVERIFY(pickerGone());
        QCOMPARE(session().gSelIdNum, QStringLiteral("990002"));
        QCOMPARE(post->txtLastName->text(), QStringLiteral("XANADU"));
        QCOMPARE(post->txtId->text(), QStringLiteral("990002"));
        QVERIFY(!m_main->mnuMLedger->isEnabled());
        // After the choice the posting window is the active one in the main window's area.
        QCOMPARE(m_main->mdiArea()->activeSubWindow()->widget(), post);
    }

    void arrowKeysOnlyMove()
    {
        NEEDS_SEARCH_PROCEDURE();
        frmSearchPatient *p = openPicker(QStringLiteral("Post"), QStringLiteral("I"));
        search(p, QStringLiteral("XAN"));
        p->ListView1->setFocus();
        // A search makes its first row current, so the Down key has a place to start from.
        QCOMPARE(p->ListView1->currentItem()->text(1), QStringLiteral("990002"));
        QTest::keyClick(p->ListView1, Qt::Key_Down);
        QCOMPARE(p->ListView1->currentItem()->text(1), QStringLiteral("990003"));
        QVERIFY(!pickerGone());
    }

    void refillPostListAndModuleFlags()
    {
        NEEDS_SEARCH_PROCEDURE();
        // The picker is opened in List mode on purpose: RefillPostList below still reads the
        // posting window's text.
        frmSearchPatient *p = openPicker(QStringLiteral("List"), QStringLiteral("I"));
        search(p, QStringLiteral("XAN"));
        session().window<frmPostCharges>()->txtLastName->setText(QStringLiteral("XAND"));
        p->RefillPostList();
        // The two rows of the earlier search are replaced, not added to.
        QCOMPARE(column(p->ListView1, 1), QStringList{QStringLiteral("990003")});
        QCOMPARE(m_sent.last().second, (QVariantList{QStringLiteral("I"), QStringLiteral("XAND")}));
        p->ListView1->setFocus();
        // Tab is used to leave the list and must not count as a choice, so the picker is still
        // there afterwards.
        QTest::keyClick(p->ListView1, Qt::Key_Tab);
        QVERIFY(!pickerGone());

        // The value 3 goes first, while the module fields are still unset, to show that it leaves
        // the code empty and the first flag off. The value 1 then sets the code and turns on all
        // the flags.
        p->SetModuleFlags(3);
        QVERIFY(session().gModuleCode.isEmpty() && !session().gModuleFlags[0]);
        p->SetModuleFlags(1);
        QCOMPARE(session().gModuleCode, QStringLiteral("XR"));
        QVERIFY(std::all_of(session().gModuleFlags.begin(), session().gModuleFlags.end(), [](bool f) { return f; }));
    }

    void headerClicksFlipTheOrder()
    {
        NEEDS_SEARCH_PROCEDURE();
        frmSearchPatient *p = openPicker(QStringLiteral("Post"), QStringLiteral("I"));
        search(p, QStringLiteral("XAN"));
        QHeaderView *h = p->ListView1->header();
        // Clicks 10 pixels inside the section and at half its height, clear of the section border,
        // where a press would start a resize. sectionViewportPosition gives viewport coordinates,
        // so the click goes to the header's viewport.
        auto click = [&](int col) {
            QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                              QPoint(h->sectionViewportPosition(col) + 10, h->height() / 2));
        };
        // The names follow the order by patient name: XANADU is 990002 and XANDER is 990003. By
        // admission date the meaning is reversed, since 990003 was admitted first.
        const QStringList asc = {QStringLiteral("990002"), QStringLiteral("990003")};
        const QStringList desc = {QStringLiteral("990003"), QStringLiteral("990002")};
        // There is one sort direction for the whole list and each header click flips it, whichever
        // column is hit. The five clicks in this test give ascending, descending, ascending,
        // descending, ascending.
        click(2);   // by name: XANADU, XANDER
        QCOMPARE(column(p->ListView1, 1), asc);
        click(2);
        QCOMPARE(column(p->ListView1, 1), desc);
        click(3);   // another column: the order flips again, now ascending by admission date
        QCOMPARE(column(p->ListView1, 1), desc);
        QCOMPARE(column(p->ListView1, 3), (QStringList{QStringLiteral("10/02/2026"), QStringLiteral("11/20/2026")}));
        // Descending by admission date puts 11/20/2026 above 10/02/2026, so 990002 is first again.
        click(3);
        QCOMPARE(column(p->ListView1, 1), asc);
        // The clicked column stays the sort key: a new search lists in that order, the
        // top row highlighted.
        click(3);   // ascending by admission date: not the order the search returns
        // The search itself returns 990002 first, as loadsAndLooksAsWritten shows. Finding 990003
        // on top therefore means that the list sorted the new rows by the clicked column.
        search(p, QStringLiteral("XAN"));
        QCOMPARE(column(p->ListView1, 1), desc);
        QCOMPARE(p->ListView1->currentItem(), p->ListView1->topLevelItem(0));
    }

    void rowClickAndClosingSwitchTheLedgerMenu()
    {
        NEEDS_SEARCH_PROCEDURE();
        frmSearchPatient *p = openPicker(QStringLiteral("Post"), QStringLiteral("I"));
        search(p, QStringLiteral("XAN"));
        // Listing patients is not enough to enable the ledger item, even though the first row is
        // already current. It takes a click on a row.
        QVERIFY(!m_main->mnuMLedger->isEnabled());
        // The second row is clicked because the first is already current; the selection fields
        // below must follow the click.
        QTest::mouseClick(p->ListView1->viewport(), Qt::LeftButton, {},
                          p->ListView1->visualItemRect(p->ListView1->topLevelItem(1)).center());
        // The item is enabled although 990003 is a closed account. The closed check belongs to
        // choosing a patient, not to clicking the row.
        QVERIFY(m_main->mnuMLedger->isEnabled());
        QCOMPARE(session().gSelHospNum, QStringLiteral("T90003"));
        QCOMPARE(session().gSelIdNum, QStringLiteral("990003"));
        // Closing the picker without a choice also switches the menu item off again.
        p->close();
        QVERIFY(pickerGone());
        QVERIFY(!m_main->mnuMLedger->isEnabled());
        // A reopened picker enables it again on a row click.
        p = openPicker(QStringLiteral("Post"), QStringLiteral("I"));
        search(p, QStringLiteral("XAN"));
        QTest::mouseClick(p->ListView1->viewport(), Qt::LeftButton, {},
                          p->ListView1->visualItemRect(p->ListView1->topLevelItem(0)).center());
        QVERIFY(m_main->mnuMLedger->isEnabled());
        QCOMPARE(session().gSelIdNum, QStringLiteral("990002"));
    }

    void databaseErrorWhileSearching()
    {
        NEEDS_SEARCH_PROCEDURE();
        MessageBoxHook hook;
        frmSearchPatient *p = openPicker(QStringLiteral("Post"), QStringLiteral("I"));
        search(p, QStringLiteral("XAN"));
        // Two rows must be listed before the failure, or the empty list checked afterwards would
        // prove nothing.
        QCOMPARE(p->ListView1->topLevelItemCount(), 2);
        // From here the observer throws in place of the search, until the flag is cleared below.
        m_failSearch = true;
        search(p, QStringLiteral("XANADU"));
        QCOMPARE(hook.count(), 1);
        QCOMPARE(hook.shown()[0].icon, MessageBox::Critical);
        // The message shown to the user contains the text of the DbError thrown in the observer.
        QVERIFY(hook.last().contains(QLatin1String("too long")));
        // The rows of the earlier search are gone, so the user cannot choose from a list that does
        // not belong to the failed search text.
        QCOMPARE(p->ListView1->topLevelItemCount(), 0);
        QVERIFY(!pickerGone());
        m_failSearch = false;
        // The same picker searches normally again, so one failed search does not leave it
        // unusable.
        search(p, QStringLiteral("XANADU"));
        QCOMPARE(column(p->ListView1, 1), QStringList{QStringLiteral("990002")});
    }

    // --- the hand-over ------------------------------------------------------------

    void inPatientIntoChargeWindows_data()
    {
        QTest::addColumn<QString>("which");
        QTest::newRow("posting") << QStringLiteral("post");
        QTest::newRow("list") << QStringLiteral("list");
    }
    void inPatientIntoChargeWindows()
    {
        QFETCH(QString, which);
        QWidget *w = chargeWindow(which);
        // The selection is set directly, as if a row had been chosen. The hand-over reads only
        // these fields, so no search is needed first.
        session().gSelIdNum = QStringLiteral("990001");
        session().gSelHospNum = QStringLiteral("T90001");
        session().gPatientType = QStringLiteral("I");
        // A marker value that must survive. For an in-patient the hand-over to a charge window
        // leaves gAdmissionDate and gRoomID alone, while outPatientIntoChargeWindows expects both
        // to be written.
        session().gAdmissionDate = QStringLiteral("kept");
        session().gRoomID = QStringLiteral("kept");
        // Creates the picker without opening it for a search; the hand-over methods work on the
        // session's fields and then close it.
        frmSearchPatient *p = session().window<frmSearchPatient>();
        if (which == QLatin1String("post"))
            p->LoadPatientToPostCharges();
        else
            p->LoadPatientToListCharges();
        QVERIFY(pickerGone());
        // The leading blank, the apostrophe and the accented letter in the next line must arrive
        // exactly as stored, without trimming or loss.
        QCOMPARE(box(w, "txtLastName"), QStringLiteral(" XANTHE-D'ANGELO"));
        QCOMPARE(box(w, "txtFirstName"), QStringLiteral("JOSÉ"));
        QCOMPARE(box(w, "txtMiddleName"), QStringLiteral("O'NEIL"));
        QCOMPARE(box(w, "txtSex"), QStringLiteral("M"));
        QCOMPARE(box(w, "txtDob"), QStringLiteral("03/15/1970"));
        // The age depends on the day the test runs, so the expected value is worked out from the
        // birth date with the component's own function instead of being written down.
        QCOMPARE(box(w, "txtAge"), clsPatientSearch::ageOn(QDate(1970, 3, 15), QDate::currentDate()));
        QCOMPARE(box(w, "txtPno"), QStringLiteral("T90001"));
        QCOMPARE(box(w, "txtId"), QStringLiteral("990001"));
        QCOMPARE(box(w, "txtRoom"), QStringLiteral("T-301"));
        QCOMPARE(box(w, "txtDateAdmitted"), QStringLiteral("12/01/2026"));
        QCOMPARE(box(w, "txtDoctor"), QStringLiteral("RIZAL, JOSE PROTACIO"));
        QCOMPARE(session().gAccountNumber, QStringLiteral("ACC-990001"));
        QCOMPARE(session().gStationDesc, QStringLiteral("NORTH WING"));
        QCOMPARE(session().gRoomClassID, QStringLiteral("C"));
        QCOMPARE(session().gAdmissionDate, QStringLiteral("kept"));
        QCOMPARE(session().gRoomID, QStringLiteral("kept"));
        verifyShownFromStart(w, kHeaderBoxes);
    }

    // Each window keeps the patient it was given: a class-A out-patient handed to the
    // charge list leaves the posting window's class-C in-patient as it was.
    void eachWindowKeepsItsOwnPatient()
    {
        // Both windows exist before the first hand-over, so either could be changed by a hand-over
        // meant for the other.
        auto *post = session().window<frmPostCharges>();
        auto *list = session().window<frmListCharges>();
        session().gSelIdNum = QStringLiteral("990001");
        session().gSelHospNum = QStringLiteral("T90001");
        session().gPatientType = QStringLiteral("I");
        session().window<frmSearchPatient>()->LoadPatientToPostCharges();
        QCOMPARE(post->patient().roomClassId, QStringLiteral("C"));

        session().gSelIdNum = QStringLiteral("OT9001");
        session().gSelHospNum = QStringLiteral("T90004");
        session().gPatientType = QStringLiteral("O");
        session().window<frmSearchPatient>()->LoadPatientToListCharges();
        // The session now holds class A from the second hand-over. The posting window still
        // reports class C below, so it must read its own patient record and not this shared field.
        QCOMPARE(session().gRoomClassID, QStringLiteral("A"));
        QCOMPARE(list->patient().roomClassId, QStringLiteral("A"));
        QCOMPARE(list->patient().patientType, QStringLiteral("O"));
        QCOMPARE(post->patient().roomClassId, QStringLiteral("C"));
        QCOMPARE(post->patient().patientType, QStringLiteral("I"));
        // The second patient's account is ACC-OT9001 and the station OPD, so these two checks
        // would also notice a partial overwrite.
        QCOMPARE(post->patient().accountNumber, QStringLiteral("ACC-990001"));
        QCOMPARE(post->patient().stationDesc, QStringLiteral("NORTH WING"));
        QCOMPARE(post->txtId->text(), QStringLiteral("990001"));
    }

    // The picker answers the window that asked last, whichever window set the search
    // mode: with both charge windows open, the posting window's Enter fills the posting
    // window only.
    void pickerAnswersTheWindowThatAsked()
    {
        auto *post = session().window<frmPostCharges>();
        auto *list = session().window<frmListCharges>();
        session().gPatientType = QStringLiteral("I");
        // The two windows hold different search texts, so the rows listed later show which window
        // was read.
        list->txtLastName->setText(QStringLiteral("XANTHE"));
        frmSearchPatient::open(list);
        post->txtLastName->setText(QStringLiteral("XANADU"));
        // Set wrongly on purpose: open(post) has to replace the mode with "Post", whatever was
        // left there.
        session().gSearchMode = QStringLiteral("List");
        // The picker is already open for the list window. Opening it again for another window must
        // search afresh with that window's text and send the answer there.
        frmSearchPatient *p = frmSearchPatient::open(post);
        QCOMPARE(session().gSearchMode, QStringLiteral("Post"));
        QCOMPARE(column(p->ListView1, 1), QStringList{QStringLiteral("990002")});
        selectRow(p, QStringLiteral("990002"));
        p->ChooseRow();
        QVERIFY(pickerGone());
        QCOMPARE(post->txtId->text(), QStringLiteral("990002"));
        // Still the initial blank, so the list window that asked first received nothing.
        QCOMPARE(list->txtFirstName->text(), QStringLiteral(" "));
    }

    // A box is known by its own label (its buddy), not by the frame around it.
    void boxesAreNamedByTheirLabels_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("name");
        // The columns are QString; QtTest converts plain literals streamed into a row, so the
        // short form is enough here.
        QTest::newRow("post last name") << "post" << "txtLastName" << "Last Name";
        QTest::newRow("post admission") << "post" << "txtId" << "Admission No.";
        QTest::newRow("post doctor") << "post" << "txtDoctor" << "Admitting Dr.:";
        QTest::newRow("post requesting") << "post" << "txtDocID" << "Requesting Doctor";
        // The expected name is the label's text with its own spacing and colon, so a change to the
        // label has to be made here too.
        QTest::newRow("post total") << "post" << "txtTAmount" << "TOTAL AMOUNT :";
        QTest::newRow("list birthdate") << "list" << "txtDob" << "Birthdate";
        QTest::newRow("list hospital") << "list" << "txtPno" << "Hospital No.";
        QTest::newRow("ledger admission") << "ledger" << "txtIDNum" << "Admission No.:";
        QTest::newRow("ledger type") << "ledger" << "cmbPatientCode" << "Patient Code:";
    }
    void boxesAreNamedByTheirLabels()
    {
        QFETCH(QString, window);
        QFETCH(QString, box);
        QFETCH(QString, name);
        QWidget *w = window == QLatin1String("ledger") ? static_cast<QWidget *>(session().window<frmLedger>())
                                                       : chargeWindow(window);
        // Looked up as a plain QWidget because the boxes are of different classes: cmbPatientCode
        // is a combo box, the others are line edits.
        QWidget *b = w->findChild<QWidget *>(box);
        QVERIFY(b);
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(b);
        QVERIFY(a);
        // When no label has the box as its buddy, Qt falls back to the title of a surrounding
        // group box. A lost buddy therefore shows up here as a wrong name and not as an empty one.
        QCOMPARE(a->text(QAccessible::Name), name);
    }

    void outPatientIntoChargeWindows_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<QString>("type");
        QTest::newRow("posting, O") << QStringLiteral("post") << QStringLiteral("O");
        QTest::newRow("list, O") << QStringLiteral("list") << QStringLiteral("O");
        // Type "W" is loaded just like "O", although the picker sends no search for it, see
        // otherPatientTypeSendsNothing. Only the direct call can reach this case.
        QTest::newRow("posting, W") << QStringLiteral("post") << QStringLiteral("W");
    }
    void outPatientIntoChargeWindows()
    {
        QFETCH(QString, which);
        QFETCH(QString, type);
        QWidget *w = chargeWindow(which);
        session().gSelIdNum = QStringLiteral("OT9001");
        session().gSelHospNum = QStringLiteral("T90004");
        session().gPatientType = type;
        frmSearchPatient *p = session().window<frmSearchPatient>();
        if (which == QLatin1String("post"))
            p->LoadPatientToPostCharges();
        else
            p->LoadPatientToListCharges();
        QVERIFY(pickerGone());
        QCOMPARE(box(w, "txtLastName"), QStringLiteral("XANTOS"));
        QCOMPARE(box(w, "txtFirstName"), QStringLiteral("MARÍA"));
        QCOMPARE(box(w, "txtMiddleName"), QStringLiteral("REYES"));
        QCOMPARE(box(w, "txtSex"), QStringLiteral("F"));
        QCOMPARE(box(w, "txtDob"), QStringLiteral("11/02/1985"));
        QCOMPARE(box(w, "txtPno"), QStringLiteral("T90004"));
        QCOMPARE(box(w, "txtId"), QStringLiteral("OT9001"));
        QCOMPARE(box(w, "txtRoom"), QStringLiteral("OPD"));
        QCOMPARE(box(w, "txtDateAdmitted"), QStringLiteral("12/15/2026"));
        QCOMPARE(box(w, "txtDoctor"), QStringLiteral("RIZAL, JOSE PROTACIO"));
        // The out-patient hand-over to a charge window writes the room class, the room and the
        // admission date into the session along with the account and the station, so none of them
        // can be left from an earlier patient.
        QCOMPARE(session().gRoomClassID, QStringLiteral("A"));
        QCOMPARE(session().gRoomID, QStringLiteral("OPD"));
        QCOMPARE(session().gAdmissionDate, QStringLiteral("12/15/2026"));
        QCOMPARE(session().gAccountNumber, QStringLiteral("ACC-OT9001"));
        QCOMPARE(session().gStationDesc, QStringLiteral("OPD"));
        verifyShownFromStart(w, kHeaderBoxes);
    }

    // The roomClass column differs by type: for an in-patient the ledger hand-over leaves
    // gRoomClassID alone, hence "kept", and for an out-patient it writes "A". The room and the
    // admission date are written for both.
    void ledgerHandOver_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("hosp");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("roomClass");
        QTest::addColumn<QString>("room");
        QTest::addColumn<QString>("admitted");
        QTest::newRow("in-patient") << QStringLiteral("I") << QStringLiteral("990001") << QStringLiteral("T90001")
                                    << QStringList{QStringLiteral(" XANTHE-D'ANGELO"), QStringLiteral("JOSÉ"), QStringLiteral("O'NEIL")}
                                    << QStringLiteral("kept") << QStringLiteral("T-301") << QStringLiteral("12/01/2026");
        QTest::newRow("out-patient") << QStringLiteral("O") << QStringLiteral("OT9001") << QStringLiteral("T90004")
                                     << QStringList{QStringLiteral("XANTOS"), QStringLiteral("MARÍA"), QStringLiteral("REYES")}
                                     << QStringLiteral("A") << QStringLiteral("OPD") << QStringLiteral("12/15/2026");
    }
    void ledgerHandOver()
    {
        QFETCH(QString, type);
        QFETCH(QString, id);
        QFETCH(QString, hosp);
        QFETCH(QStringList, names);
        QFETCH(QString, roomClass);
        QFETCH(QString, room);
        QFETCH(QString, admitted);
        frmLedger *ledger = session().window<frmLedger>();
        // Stands for the number the user typed; the hand-over must replace it with the chosen
        // patient's id.
        ledger->txtIDNum->setText(QStringLiteral("typed"));
        session().gSelIdNum = id;
        session().gSelHospNum = hosp;
        session().gPatientType = type;
        // Three markers set before the hand-over. The account number and the station must survive
        // for both patient types, which sets the ledger apart from the charge windows.
        session().gRoomClassID = QStringLiteral("kept");
        session().gAccountNumber = QStringLiteral("kept");
        session().gStationDesc = QStringLiteral("kept");
        session().window<frmSearchPatient>()->LoadPatientToLedger();
        QVERIFY(pickerGone());
        QCOMPARE(ledger->txtLastName->text(), names[0]);
        QCOMPARE(ledger->txtFirstName->text(), names[1]);
        QCOMPARE(ledger->txtMiddleName->text(), names[2]);
        QCOMPARE(ledger->txtHospNum->text(), hosp);
        QCOMPARE(ledger->txtIDNum->text(), id);
        QCOMPARE(session().gRoomClassID, roomClass);
        QCOMPARE(session().gRoomID, room);
        QCOMPARE(session().gAdmissionDate, admitted);
        QCOMPARE(session().gAccountNumber, QStringLiteral("kept"));
        QCOMPARE(session().gStationDesc, QStringLiteral("kept"));
        verifyShownFromStart(ledger, {QStringLiteral("txtLastName"), QStringLiteral("txtFirstName"),
                                      QStringLiteral("txtMiddleName"), QStringLiteral("txtHospNum"), QStringLiteral("txtIDNum")});
    }

    // The last three columns hold the session fields expected after the failure. They depend on
    // how far the loading got before it stopped.
    void unconfirmedPatientLeavesNoEarlierPatient_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("hosp");
        QTest::addColumn<QString>("roomClass");   // after the failed hand-over
        QTest::addColumn<QString>("room");
        QTest::addColumn<QString>("admitted");
        // No admission matches, so nothing is written: class "C" is still that of the first
        // patient and the two markers stay.
        QTest::newRow("admission not confirmed") << QStringLiteral("I") << QStringLiteral("999999") << QStringLiteral("T90001")
                                                 << QStringLiteral("C") << QStringLiteral("kept") << QStringLiteral("kept");
        // OT9001 belongs to hospital number T90004. With T90001 the pair does not match, so an
        // existing visit number alone is not enough.
        QTest::newRow("visit not found") << QStringLiteral("O") << QStringLiteral("OT9001") << QStringLiteral("T90001")
                                         << QStringLiteral("C") << QStringLiteral("kept") << QStringLiteral("kept");
        // The visit is read and its class, room and date are stored before the person is looked
        // up. These three values therefore change even though the hand-over is refused.
        QTest::newRow("visit found, person not") << QStringLiteral("O") << QStringLiteral("OT9099") << QStringLiteral("T99999")
                                                 << QStringLiteral("A") << QStringLiteral("OPD") << QStringLiteral("12/16/2026");
    }
    // A patient changed after the list was shown is refused with the reason, and the
    // asking window keeps nothing of the patient it showed before.
    void unconfirmedPatientLeavesNoEarlierPatient()
    {
        QFETCH(QString, type);
        QFETCH(QString, id);
        QFETCH(QString, hosp);
        QFETCH(QString, roomClass);
        QFETCH(QString, room);
        QFETCH(QString, admitted);
        MessageBoxHook hook;
        frmPostCharges *post = session().window<frmPostCharges>();
        // A patient is loaded successfully first, so that there is something to be cleared when
        // the second hand-over fails.
        session().gSelIdNum = QStringLiteral("990002");
        session().gSelHospNum = QStringLiteral("T90002");
        session().gPatientType = QStringLiteral("I");
        session().window<frmSearchPatient>()->LoadPatientToPostCharges();
        QVERIFY(pickerGone());
        // The markers are set after the first hand-over and before the second, so they tell what
        // the failing one writes.
        session().gAdmissionDate = QStringLiteral("kept");
        session().gRoomID = QStringLiteral("kept");

        // The search text typed by the user is the one thing the window keeps, so a new search can
        // start from it.
        post->txtLastName->setText(QStringLiteral("XANT"));
        // Confirms that printing was possible for the first patient; otherwise the disabled button
        // below would prove nothing.
        QVERIFY(post->cmdPrint->isEnabled());
        session().gSelIdNum = id;
        session().gSelHospNum = hosp;
        session().gPatientType = type;
        session().window<frmSearchPatient>()->LoadPatientToPostCharges();
        QVERIFY(pickerGone());
        QCOMPARE(hook.count(), 1);
        QCOMPARE(hook.shown()[0].title, QStringLiteral("Message"));
        QVERIFY(hook.shown()[0].text.contains(QLatin1String("not found")));
        QCOMPARE(post->txtLastName->text(), QStringLiteral("XANT"));
        // An empty string and not the initial single blank: the box was cleared by the failed
        // hand-over.
        QCOMPARE(post->txtFirstName->text(), QString());
        QCOMPARE(post->txtId->text(), QString());
        QCOMPARE(post->txtRoom->text(), QString());
        QVERIFY(!post->cmdPrint->isEnabled());
        QVERIFY(post->patient().admissionNumber.isEmpty());
        // The session still holds the first patient's account number after the refusal, while the
        // window's own patient record is empty. Code that needs the window's patient should ask
        // the window.
        QCOMPARE(session().gAccountNumber, QStringLiteral("ACC-990002"));
        QCOMPARE(session().gRoomClassID, roomClass);
        QCOMPARE(session().gRoomID, room);
        QCOMPARE(session().gAdmissionDate, admitted);
    }

    // An account closed after the list was shown is refused at the hand-over too.
    void accountClosedAfterListingIsRefused()
    {
        NEEDS_SEARCH_PROCEDURE();
        MessageBoxHook hook;
        frmPostCharges *post = session().window<frmPostCharges>();
        post->txtLastName->setText(QStringLiteral("XANA"));
        frmSearchPatient *p = openPicker(QStringLiteral("Post"), QStringLiteral("I"));
        QCOMPARE(p->ListView1->topLevelItemCount(), 1);
        // The row on screen keeps its empty billing date, so the picker's check of the listed row
        // lets it pass. The refusal must come from reading the account again during the hand-over.
        session().gConnection->execute(QStringLiteral("UPDATE PATIENT_DATA..tbAdmission SET BillingDate = '2026-12-18' WHERE IdNum = ?"),
                                       {QStringLiteral("990002")});
        p->ListView1->setFocus();
        p->ChooseRow();
        // Here the picker closes, unlike in closedAccountRefused, where the listed row already
        // showed a billing date and the picker stayed open.
        QVERIFY(pickerGone());
        QCOMPARE(hook.count(), 1);
        QVERIFY(hook.shown()[0].text.startsWith(QLatin1String("Patient's Account has already been closed")));
        // Cleared, not left at its initial blank, because the hand-over had begun before the
        // account was refused.
        QCOMPARE(post->txtId->text(), QString());
        QVERIFY(!post->cmdPrint->isEnabled());
    }

    // The search stops at its limit and the status bar says so.
    void listAtItsLimitSaysSo()
    {
        NEEDS_SEARCH_PROCEDURE();
        auto &c = *session().gConnection;
        // One transaction around all 1040 inserts, 520 patients with one admission each, so they
        // are committed once and not one by one.
        c.BeginTrans();
        // 520 is 20 more than the 500 rows the list may show, so the limit is really reached.
        for (int i = 0; i < 520; ++i) {
            // The number is padded to five digits, so i = 7 gives "L00007". The admission below is
            // padded to four and becomes "770007". Each pair is unique and shares the hospital
            // number h.
            const QString h = QStringLiteral("L%1").arg(i, 5, 10, QLatin1Char('0'));
            c.execute(QStringLiteral("INSERT INTO PATIENT_DATA..tbPatient (HospNum, LastName, FirstName) VALUES (?, ?, ?)"),
                      {h, QStringLiteral("LIMITTEST"), QStringLiteral("P%1").arg(i)});
            c.execute(QStringLiteral("INSERT INTO PATIENT_DATA..tbAdmission (IdNum, HospNum, AdmDate) VALUES (?, ?, '2026-12-01')"),
                      {QStringLiteral("77%1").arg(i, 4, 10, QLatin1Char('0')), h});
        }
        c.CommitTrans();
        frmPostCharges *post = session().window<frmPostCharges>();
        post->txtLastName->setText(QStringLiteral("LIMITTEST"));
        frmSearchPatient *p = openPicker(QStringLiteral("Post"), QStringLiteral("I"));
        QCOMPARE(p->ListView1->topLevelItemCount(), 500);
        QVERIFY(m_main->sbPanel1->text().contains(QLatin1String("first 500")));
        search(p, QStringLiteral("XANA"));
        // A search that stays below the limit puts the normal text back, so the note does not
        // linger over a complete list.
        QCOMPARE(m_main->sbPanel1->text(), QStringLiteral("Status"));
    }

    void componentErrorReportedAndPickerCloses()
    {
        MessageBoxHook hook;
        // Without the component the hand-over cannot look anything up, which stands for a failure
        // of the component itself and not of the patient's data.
        session().gPatientSearch.reset();
        session().gSelIdNum = QStringLiteral("990002");
        session().gPatientType = QStringLiteral("I");
        session().window<frmSearchPatient>()->LoadPatientToPostCharges();
        QVERIFY(pickerGone());
        QCOMPARE(hook.count(), 1);
        QCOMPARE(hook.shown()[0].icon, MessageBox::Critical);
        // The initial blank is still there: this failure leaves the window as it was, whereas an
        // unconfirmed patient clears it.
        QCOMPARE(session().window<frmPostCharges>()->txtFirstName->text(), QStringLiteral(" "));
    }

    // --- the asking windows -------------------------------------------------------

    void postingWindowFindsThePatient()
    {
        NEEDS_SEARCH_PROCEDURE();
        frmPostCharges *post = session().window<frmPostCharges>();
        session().gSearchMode = QStringLiteral("Post");
        session().gPatientType = QStringLiteral("I");
        session().showChild(post);
        QCOMPARE(post->windowTitle(), QStringLiteral("Post Charges"));
        QCOMPARE(post->size(), QSize(778, 342));
        for (QLineEdit *b : {post->txtFirstName, post->txtMiddleName, post->txtDob, post->txtSex, post->txtId,
                             post->txtPno, post->txtRoom, post->txtDateAdmitted, post->txtDoctor}) {
            QVERIFY2(b->isReadOnly(), qPrintable(b->objectName()));
            QCOMPARE(b->text(), QStringLiteral(" "));
        }
        // The age box starts empty, while the boxes checked above start with a single blank.
        QVERIFY(post->txtAge->isReadOnly() && post->txtAge->text().isEmpty());
        QVERIFY(!post->txtLastName->isReadOnly());
        // Frame4 stays disabled until a patient has been taken over; the check near the end of
        // this test finds it enabled.
        QVERIFY(!post->Frame4->isEnabled());
        QVERIFY(post->Frame2->isEnabled());
        TestSupport::saveShot(post, QStringLiteral("patients_posting_empty"));

        post->txtLastName->setFocus();
        QTest::keyClicks(post->txtLastName, QStringLiteral("xana"));
        QCOMPARE(post->txtLastName->text(), QStringLiteral("XANA"));
        QTest::keyClick(post->txtLastName, Qt::Key_Return);
        QVERIFY(QApplication::focusWidget() != post->txtLastName);
        // existing<>() does not create a window, so a picker found here was opened by the Enter
        // key.
        frmSearchPatient *p = session().existing<frmSearchPatient>();
        QVERIFY(p && p->isVisible());
        QCOMPARE(column(p->ListView1, 1), QStringList{QStringLiteral("990002")});
        p->ListView1->setFocus();
        QTest::keyClick(p->ListView1, Qt::Key_Return);
        QVERIFY(pickerGone());
        QCOMPARE(post->txtFirstName->text(), QStringLiteral("ALBERTO"));
        QVERIFY(post->Frame4->isEnabled());
        TestSupport::saveShot(post, QStringLiteral("patients_posting_header"));
    }

    void listWindowFindsThePatient()
    {
        NEEDS_SEARCH_PROCEDURE();
        session().gSearchMode = QStringLiteral("List");
        // Set to "O" before the window is created, so the "I" found afterwards was written by the
        // window.
        session().gPatientType = QStringLiteral("O");
        frmListCharges *list = session().window<frmListCharges>();
        QCOMPARE(session().gPatientType, QStringLiteral("I"));   // "In Patient" is selected on opening
        session().showChild(list);
        auto *sub = qobject_cast<QMdiSubWindow *>(list->parentWidget());
        QVERIFY(sub);
        // 1800 / 15 = 120 and 2000 / 15 = 133.3, rounded to 133.
        QCOMPARE(sub->pos(), QPoint(120, 133));   // left 1800, top 2000 twips
        QVERIFY(list->txtLastName->text().isEmpty() && list->txtAge->text().isEmpty());
        QCOMPARE(list->txtDoctorID->text(), QStringLiteral(" "));
        QVERIFY(!list->cmdOption[0]->isEnabled() && !list->cmdOption[1]->isEnabled());
        QVERIFY(list->txtMessage->isHidden());
        // The second option is clicked first because "In Patient" is already selected; clicking
        // that one first would show no change.
        QTest::mouseClick(list->Option1[1], Qt::LeftButton);
        QCOMPARE(session().gPatientType, QStringLiteral("O"));
        QTest::mouseClick(list->Option1[0], Qt::LeftButton);
        QCOMPARE(session().gPatientType, QStringLiteral("I"));

        list->txtLastName->setFocus();
        QTest::keyClicks(list->txtLastName, QStringLiteral("xan"));
        QTest::keyClick(list->txtLastName, Qt::Key_Return);
        frmSearchPatient *p = session().existing<frmSearchPatient>();
        QVERIFY(p);
        QCOMPARE(m_sent.last().second, (QVariantList{QStringLiteral("I"), QStringLiteral("XAN")}));
        // An earlier patient's lines in the list, a later cell current.
        list->mshflexList->setRows(3);
        // With three rows and four columns, cell (2, 3) filled below is the last one, so the
        // checks for empty cells reach both ends of the grid's contents.
        list->mshflexList->setCols(4);
        list->mshflexList->setTextMatrix(1, 1, QStringLiteral("HC"));
        list->mshflexList->setTextMatrix(2, 3, QStringLiteral("DIALYZER"));
        list->mshflexList->setRow(2);
        list->mshflexList->setCol(3);
        // The posting window is open too, and in front of the list.
        session().showChild(session().window<frmPostCharges>());
        // The posting window was just brought to the front, so the choice has to bring the list
        // window forward by itself.
        p->ListView1->setFocus();
        QTest::keyClick(p->ListView1, Qt::Key_X, Qt::NoModifier);
        QVERIFY(pickerGone());
        QCOMPARE(list->txtLastName->text(), QStringLiteral("XANADU"));
        QCOMPARE(list->txtDateAdmitted->text(), QStringLiteral("11/20/2026"));
        // The list is emptied and its current cell is the first one; the patient's own
        // charges are not listed.
        QVERIFY(list->mshflexList->TextMatrix(1, 1).isEmpty());
        // The last cell is checked as well as the first, so clearing only part of the grid would
        // be noticed.
        QVERIFY(list->mshflexList->TextMatrix(2, 3).isEmpty());
        QCOMPARE(list->mshflexList->Row(), 0);
        QCOMPARE(list->mshflexList->Col(), 0);
        // The window that took the patient is the one in front, not the posting window.
        QCOMPARE(m_main->mdiArea()->activeSubWindow()->widget(), list);
        TestSupport::saveShot(list, QStringLiteral("patients_list_header"));
    }

    void ledgerWindowFindsThePatient()
    {
        NEEDS_SEARCH_PROCEDURE();
        session().gSearchMode = QStringLiteral("Ledger");
        // Starts from a type the ledger's first entry does not use, so the "I" expected later can
        // only come from the selection.
        session().gPatientType = QStringLiteral("W");
        frmLedger *ledger = session().window<frmLedger>();
        session().showChild(ledger);
        QCOMPARE(ledger->windowTitle(), QStringLiteral("Patient's Ledger"));
        QCOMPARE(ledger->size(), QSize(517, 180));
        auto *sub = qobject_cast<QMdiSubWindow *>(ledger->parentWidget());
        QVERIFY(sub);
        // 4000 / 15 = 266.7, rounded to 267, and 2000 / 15 = 133.3, rounded to 133.
        QCOMPARE(sub->pos(), QPoint(267, 133));   // left 4000, top 2000 twips
        QCOMPARE(ledger->cmbPatientCode->currentIndex(), -1);
        for (QLineEdit *b : {ledger->txtHospNum, ledger->txtLastName, ledger->txtFirstName, ledger->txtMiddleName})
            QVERIFY(b->isReadOnly());
        QVERIFY(!ledger->txtIDNum->isReadOnly());

        ledger->cmbPatientCode->setFocus();
        // With nothing selected, index -1, the Down key moves to the first entry. That selection
        // sets the patient type and passes the focus on to the admission number.
        QTest::keyClick(ledger->cmbPatientCode, Qt::Key_Down);
        QCOMPARE(ledger->cmbPatientCode->currentText(), QStringLiteral("Inpatient"));
        QCOMPARE(session().gPatientType, QStringLiteral("I"));
        QCOMPARE(QApplication::focusWidget(), ledger->txtIDNum);
        QTest::keyClicks(ledger->txtIDNum, QStringLiteral("990002"));
        QTest::keyClick(ledger->txtIDNum, Qt::Key_Return);
        frmSearchPatient *p = session().existing<frmSearchPatient>();
        QVERIFY(p && p->isVisible());
        QCOMPARE(m_sent.last().second, (QVariantList{QStringLiteral("I"), QStringLiteral("990002")}));
        doubleClick(p->ListView1, p->ListView1->topLevelItem(0));
        QVERIFY(pickerGone());
        QCOMPARE(ledger->txtLastName->text(), QStringLiteral("XANADU"));
        QCOMPARE(ledger->txtHospNum->text(), QStringLiteral("T90002"));
        QCOMPARE(session().gRoomID, QStringLiteral("T-301"));
        QCOMPARE(session().gAdmissionDate, QStringLiteral("11/20/2026"));
        TestSupport::saveShot(ledger, QStringLiteral("patients_ledger"));

        // "Outpatient" sets "O"; Escape presses "Exit", and closing enables the menu item.
        ledger->cmbPatientCode->setFocus();
        // The first entry is still selected from before, so one more Down reaches the second.
        QTest::keyClick(ledger->cmbPatientCode, Qt::Key_Down);
        QCOMPARE(session().gPatientType, QStringLiteral("O"));
        // Checked before Escape so that the enabled item at the end is known to come from closing
        // the ledger.
        QVERIFY(!m_main->mnuMLedger->isEnabled());
        QTest::keyClick(ledger->txtIDNum, Qt::Key_Escape);
        // The ledger is deleted through a deferred deletion as well, so it must be delivered
        // before existing<>() is asked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!session().existing<frmLedger>());
        QVERIFY(m_main->mnuMLedger->isEnabled());
    }
};

// Provides main() with an application object and runs the private slots; functions ending in _data
// supply rows and are not run as tests. The moc file is included below because the Q_OBJECT class
// is defined in this source file and not in a header.
QTEST_MAIN(TestPatients)
#include "tst_patients.moc"
