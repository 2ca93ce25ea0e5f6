-- What the two accounts that reach the cloud database may do, on the tables of the database this
-- file is run in (scripts/cloud.sh setup runs it after schema.sql). Anything not granted here is
-- refused.

-- The application's account. Every desktop client holds its password, so it may read, add an
-- account's rows at registration, and change only the three columns the program writes: the
-- parameter record for the unit, the command word and the password hash. No delete, no DDL.
GRANT SELECT, INSERT ON re_customers TO 'vantorel'@'127.0.0.1';
GRANT UPDATE (R_pass) ON re_customers TO 'vantorel'@'127.0.0.1';
GRANT SELECT, INSERT ON re_parameters TO 'vantorel'@'127.0.0.1';
GRANT UPDATE (Write_Param, R_command) ON re_parameters TO 'vantorel'@'127.0.0.1';
GRANT SELECT, INSERT ON re_data TO 'vantorel'@'127.0.0.1';
GRANT SELECT ON sx_version TO 'vantorel'@'127.0.0.1';

-- The units' account, column by column: a unit finds its rows by its login, writes its live
-- record and report time, reads the parameter record written for it and the command word, and
-- writes its reported parameter record and the word's answers. It reads no other live record, no
-- reported record and nothing of the accounts' table; no delete, no trigger, no DDL. Every unit
-- holds these credentials, so they still reach every home's rows by login: docs/unit-identities.md
-- describes a unit with an identity of its own.
GRANT SELECT (R_login) ON re_data TO 'vantorel_unit'@'127.0.0.1';
GRANT UPDATE (R_data, ttim) ON re_data TO 'vantorel_unit'@'127.0.0.1';
GRANT SELECT (R_login, Write_Param, R_command) ON re_parameters TO 'vantorel_unit'@'127.0.0.1';
GRANT UPDATE (Dev_param, R_command) ON re_parameters TO 'vantorel_unit'@'127.0.0.1';
