-- Only in the tests' databases, never in a cloud: what two of unit-sim's faults need beyond a
-- unit's rights (db/grants.sql): a lost parameter row (--no-param-row) and a unit that answers as
-- the word is stored (--ack-instant, a trigger).
GRANT DELETE, TRIGGER ON re_parameters TO 'vantorel_unit'@'127.0.0.1';
