select * from CHKRCV where DEPOSIT_ACNT = :ACNT_ID and DUE_DATE <= :BILL_DATE -- ':not' here
  and NOTE = 'it''s :literal' and "Col:x" = :acnt_id /* :comment */ and X = :A$1
