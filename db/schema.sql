-- Tables of the batch cashing of notes receivable (character set UTF8,
-- dialect 3). Text lengths are in characters.

-- Cashing document headers, one per document.
CREATE TABLE NOTEBATCH_MASTER (
  MASTERBILLID   VARCHAR(20) NOT NULL,
  BILL_DATE      VARCHAR(10),
  CHK_TYPE       VARCHAR(10),
  ACNT_ID        VARCHAR(20),
  ACNT_NO        VARCHAR(20),
  BANK_NAME      VARCHAR(50),
  EMPLOYEE_ID    VARCHAR(10),
  AGREE          VARCHAR(10),
  TOTAL_COUNT    INTEGER,
  TOTAL_AMOUNT   DOUBLE PRECISION,
  TOTAL_CURRAMT  DOUBLE PRECISION,
  NOTE           VARCHAR(200),
  CHG_DATE       VARCHAR(10),
  CHG_USER       VARCHAR(10),
  DEP_NO         VARCHAR(10),
  MAIN_ACCNO     VARCHAR(20),
  CONSTRAINT PK_NOTEBATCH_MASTER PRIMARY KEY (MASTERBILLID)
);

-- Cashing document lines, one per cashed note; rewritten as a whole on save.
CREATE TABLE NOTEBATCH_SUB (
  MASTERBILLID   VARCHAR(20) NOT NULL,
  CHK_ID         VARCHAR(20),
  CUST_ID        VARCHAR(10),
  CUST_NAME      VARCHAR(50),
  EXPDATE        VARCHAR(10),
  ADVDATE        VARCHAR(10),
  AMOUNT         DOUBLE PRECISION,
  MONEY_ID       VARCHAR(10),
  RATE           DOUBLE PRECISION,
  CURRAMT        DOUBLE PRECISION,
  REMARK         VARCHAR(10),
  KEYINTIME      VARCHAR(20),
  CHECKED        VARCHAR(5),
  BILL_DATE      VARCHAR(10),
  CHG_USER       VARCHAR(10),
  CHG_DATE       VARCHAR(10),
  CHKRAGT_DATE   VARCHAR(10)
);
CREATE INDEX IX_NOTEBATCH_SUB_MASTER ON NOTEBATCH_SUB (MASTERBILLID);
-- A note is cashed on one document only: the engine refuses a second line
-- of it, and a listing finds its document through this index. A database
-- made before it gives the same answers, only more slowly;
-- notebatch-setup --upgrade-database adds it there.
CREATE UNIQUE INDEX UX_NOTEBATCH_SUB_NOTE ON NOTEBATCH_SUB (CHK_ID);

-- Documents whose voucher must be built again: saved with the accounting
-- link on and not yet matched by a voucher. With a voucher present the
-- voucher is stale (made from an earlier version of the document); without
-- one it is owed. The save writes the row in its own transaction; the
-- voucher builder removes it with the voucher it writes, and so do the
-- link-off removal of a voucher and the deletion of the document.
CREATE TABLE NOTEBATCH_VOUCHER_DUE (
  MASTERBILLID   VARCHAR(20) NOT NULL,
  DUE_SINCE      TIMESTAMP,
  CONSTRAINT PK_NOTEBATCH_VOUCHER_DUE PRIMARY KEY (MASTERBILLID)
);

-- Per-date document counter: the sequence number the next document receives.
CREATE TABLE TEMP_NOTEBATCHID (
  BILL_DATE      VARCHAR(10) NOT NULL,
  LAST_ID        INTEGER,
  CONSTRAINT PK_TEMP_NOTEBATCHID PRIMARY KEY (BILL_DATE)
);

-- Notes receivable of the suite.
CREATE TABLE CHKRCV (
  ID             VARCHAR(20) NOT NULL,
  CUST_ID        VARCHAR(10),
  CUST_NAME      VARCHAR(50),
  EXPDATE        VARCHAR(10),
  ADVDATE        VARCHAR(10),
  TRNDATE        VARCHAR(10),
  AMOUNT         DOUBLE PRECISION,
  CURRAMT        DOUBLE PRECISION,
  RATE           DOUBLE PRECISION,
  TRNACNT_ID     VARCHAR(20),
  CHK_TYPE       VARCHAR(10),
  CONSTRAINT PK_CHKRCV PRIMARY KEY (ID)
);
-- The candidate notes of a bank account due by a date.
CREATE INDEX IX_CHKRCV_ACCOUNT_DUE ON CHKRCV (TRNACNT_ID, ADVDATE);

-- The company's bank accounts.
CREATE TABLE BANK_ACCOUNT (
  ACNT_ID        VARCHAR(20) NOT NULL,
  BANK_ID        VARCHAR(10),
  BANK_NAME      VARCHAR(50),
  ACNT_NO        VARCHAR(20),
  ACCU_CLASS     VARCHAR(20),
  CON_PHONE      VARCHAR(20),
  CON_PEOPLE     VARCHAR(20),
  BILL_RPT       VARCHAR(100),
  INI_DATE       VARCHAR(10),
  TRNDATE        VARCHAR(10),
  MONEY_CLASS    VARCHAR(5),
  BEFORE_AMT     DOUBLE PRECISION,
  SAFE_AMT       DOUBLE PRECISION,
  NOW_AMT        DOUBLE PRECISION,
  BANKSUB        VARCHAR(20),
  BROWSUB        VARCHAR(20),
  NOTE           VARCHAR(200),
  CONSTRAINT PK_BANK_ACCOUNT PRIMARY KEY (ACNT_ID)
);

-- Accounting departments.
CREATE TABLE ACC_DEPART (
  DEP_NO         VARCHAR(10) NOT NULL,
  DEP_NAME       VARCHAR(20),
  DEP_ENAME      VARCHAR(50),
  CONSTRAINT PK_ACC_DEPART PRIMARY KEY (DEP_NO)
);

-- Voucher lines, linked to the document they were made from.
CREATE TABLE ACC_MAIN (
  MASTERBILLID   VARCHAR(20) NOT NULL,
  LINE_NO        INTEGER,
  VOUCHER_DATE   VARCHAR(10),
  ACC_NO         VARCHAR(20),
  DEBIT          DOUBLE PRECISION,
  CREDIT         DOUBLE PRECISION,
  MEMO           VARCHAR(200),
  SOURCE_ID      VARCHAR(20),
  SOURCE_FLAG    VARCHAR(10),
  REMARK         VARCHAR(200)
);
CREATE INDEX IX_ACC_MAIN_SOURCE ON ACC_MAIN (SOURCE_ID, SOURCE_FLAG);
CREATE INDEX IX_ACC_MAIN_VOUCHER ON ACC_MAIN (MASTERBILLID);

-- Voucher headers.
CREATE TABLE ACC_MAST (
  MASTERBILLID   VARCHAR(20) NOT NULL,
  VOUCHER_DATE   VARCHAR(10),
  TOTAL_DEBIT    DOUBLE PRECISION,
  TOTAL_CREDIT   DOUBLE PRECISION,
  MEMO           VARCHAR(200),
  SOURCE_ID      VARCHAR(20),
  CONSTRAINT PK_ACC_MAST PRIMARY KEY (MASTERBILLID)
);

-- The suite's registry of forms.
CREATE TABLE SYS_FORMDATA (
  Form_name      VARCHAR(50) NOT NULL,
  Form_caption   VARCHAR(100),
  master_table   VARCHAR(50),
  CONSTRAINT PK_SYS_FORMDATA PRIMARY KEY (Form_name)
);
