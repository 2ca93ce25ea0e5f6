-- What the two accounts that reach the cloud database may do, on the tables of the database this
-- file is run in (scripts/db.sh runs it after schema.sql). Anything not granted here is refused.

-- The application's account. Every desktop client holds its password, so it may read, add an
-- account's rows at registration, and change only the three columns the program writes: the
-- parameter record for the unit, the command word and the password hash. No delete, no DDL.
GRANT SELECT, INSERT ON re_customers TO 'vantorel'@'127.0.0.1';
GRANT UPDATE (R_pass) ON re_customers TO 'vantorel'@'127.0.0.1';
GRANT SELECT, INSERT ON re_parameters TO 'vantorel'@'127.0.0.1';
GRANT UPDATE (Write_Param, R_command) ON re_parameters TO 'vantorel'@'127.0.0.1';
GRANT SELECT, INSERT ON re_data TO 'vantorel'@'127.0.0.1';
GRANT SELECT ON sx_version TO 'vantorel'@'127.0.0.1';

-- The units' account (unit-sim here): a unit writes its live record and report time, its reported
-- parameter record, and answers the command word.
GRANT SELECT ON re_data TO 'vantorel_unit'@'127.0.0.1';
GRANT UPDATE (R_data, ttim) ON re_data TO 'vantorel_unit'@'127.0.0.1';
GRANT SELECT ON re_parameters TO 'vantorel_unit'@'127.0.0.1';
GRANT UPDATE (Dev_param, R_command) ON re_parameters TO 'vantorel_unit'@'127.0.0.1';
-- Only for unit-sim's fault modes: a lost parameter row (--no-param-row) and a unit that answers
-- as the word is stored (--ack-instant, a trigger).
GRANT DELETE, TRIGGER ON re_parameters TO 'vantorel_unit'@'127.0.0.1';
