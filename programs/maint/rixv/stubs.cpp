// The hooks the core library calls: RIXV opens no database and shows no
// title line through MENUpro, so each returns 0, the default (qelhooks) but
// for the authority relation, whose default is -1.
int OPRBsynT() { return 0; }
