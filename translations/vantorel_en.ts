<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>AlertSettingsBox</name>
    <message>
        <source>Powiadomienia</source>
        <translation>Notifications</translation>
    </message>
    <message>
        <source>Zamknięcie okna pozostawia program w zasobniku systemowym</source>
        <translation>Closing the window keeps the program in the system tray</translation>
    </message>
    <message>
        <source>Centrala nie raportuje dłużej niż</source>
        <translation>The unit has not reported for more than</translation>
    </message>
    <message>
        <source>Serwer nieosiągalny dłużej niż</source>
        <translation>The server has been unreachable for more than</translation>
    </message>
    <message>
        <source>Filtry zużyte do</source>
        <translation>Filters worn down to</translation>
    </message>
    <message>
        <source>Powietrze nawiewane poniżej</source>
        <translation>Supply air below</translation>
    </message>
</context>
<context>
    <name>DiagnosticsBox</name>
    <message>
        <source>Zapisz diagnostykę</source>
        <translation>Save diagnostics</translation>
    </message>
    <message>
        <source>Archiwum ZIP (*.zip)</source>
        <translation>ZIP archive (*.zip)</translation>
    </message>
    <message>
        <source>Zapisuję diagnostykę…</source>
        <translation>Saving diagnostics…</translation>
    </message>
    <message>
        <source>Diagnostyka zapisana: %1. Hasła i klucze zastąpiono; plik można wysłać serwisowi.</source>
        <translation>Diagnostics saved: %1. Passwords and keys were replaced; the file can be sent to support.</translation>
    </message>
    <message>
        <source>Nie zapisano diagnostyki: %1</source>
        <translation>Diagnostics not saved: %1</translation>
    </message>
    <message>
        <source>Pomoc techniczna</source>
        <translation>Support</translation>
    </message>
    <message>
        <source>Wersja programu %1</source>
        <translation>Program version %1</translation>
    </message>
    <message>
        <source>Zapisz diagnostykę…</source>
        <translation>Save diagnostics…</translation>
    </message>
    <message>
        <source>Zapisuje plik ZIP dla serwisu: wersje, konfigurację bez haseł, dziennik tego uruchomienia, ostatnie odczyty centrali i stan połączenia z serwerem.</source>
        <translation>Saves a ZIP file for support: versions, the configuration without passwords, this run&apos;s log, the unit&apos;s last readings and the state of the server connection.</translation>
    </message>
</context>
<context>
    <name>HistoryTab</name>
    <message>
        <source>Czerpnia</source>
        <translation>Intake</translation>
    </message>
    <message>
        <source>Nawiew</source>
        <translation>Supply</translation>
    </message>
    <message>
        <source>Wywiew</source>
        <translation>Extract</translation>
    </message>
    <message>
        <source>Wyrzutnia</source>
        <translation>Exhaust</translation>
    </message>
    <message>
        <source>Odzysk</source>
        <translation>Recovery</translation>
    </message>
    <message>
        <source>Wentylator nawiewu</source>
        <translation>Supply fan</translation>
    </message>
    <message>
        <source>Wentylator wywiewu</source>
        <translation>Extract fan</translation>
    </message>
    <message>
        <source>Wilgotność</source>
        <translation>Humidity</translation>
    </message>
    <message>
        <source>Ciśnienie</source>
        <translation>Pressure</translation>
    </message>
    <message>
        <source>Ostatnie 24 h</source>
        <translation>Last 24 h</translation>
    </message>
    <message>
        <source>Ostatnie 7 dni</source>
        <translation>Last 7 days</translation>
    </message>
    <message>
        <source>Ostatnie 30 dni</source>
        <translation>Last 30 days</translation>
    </message>
    <message>
        <source>Ostatni rok</source>
        <translation>Last year</translation>
    </message>
    <message>
        <source>Eksportuj CSV…</source>
        <translation>Export CSV…</translation>
    </message>
    <message>
        <source>Brak historii w tym okresie: zapisuje się podczas pracy programu.</source>
        <translation>No history in this period: it is recorded while the program runs.</translation>
    </message>
    <message>
        <source>Temperatury i odzysk</source>
        <translation>Temperatures and recovery</translation>
    </message>
    <message>
        <source>Wentylatory</source>
        <translation>Fans</translation>
    </message>
    <message>
        <source>Wilgotność i ciśnienie</source>
        <translation>Humidity and pressure</translation>
    </message>
    <message>
        <source>Eksport historii</source>
        <translation>History export</translation>
    </message>
    <message>
        <source>Pliki CSV (*.csv)</source>
        <translation>CSV files (*.csv)</translation>
    </message>
    <message>
        <source>Nie zapisano %1: %2</source>
        <translation>Not saved %1: %2</translation>
    </message>
    <message>
        <source>Wykres: %1</source>
        <translation>Chart: %1</translation>
    </message>
    <message>
        <source>Okres:</source>
        <translation>Period:</translation>
    </message>
    <message numerus="yes">
        <source>Zapisano wierszy: %n (plik %1)</source>
        <translation>
            <numerusform>Saved %n row to %1</numerusform>
            <numerusform>Saved %n rows to %1</numerusform>
        </translation>
    </message>
    <message>
        <source>%1: ostatnio %2 %3 (%4)</source>
        <translation>%1: last %2 %3 (%4)</translation>
    </message>
    <message>
        <source>brak danych w tym okresie</source>
        <translation>no data in this period</translation>
    </message>
</context>
<context>
    <name>LoginWindow</name>
    <message>
        <source>Solmirax Pin Access</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Vantorel Account User Login</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Vantorel 1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Login:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Password:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Login</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Register</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Version: </source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Vantorel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>VANTOREL</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>0%</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Wyloguj</source>
        <translation>Log out</translation>
    </message>
    <message>
        <source>REKUPERACJA</source>
        <translation>HEAT RECOVERY</translation>
    </message>
    <message>
        <source>Przeplyw powietrza</source>
        <translation>Air flow</translation>
    </message>
    <message>
        <source>Czerpnia</source>
        <translation>Intake</translation>
    </message>
    <message>
        <source>0,0 `C</source>
        <translation>0.0 `C</translation>
    </message>
    <message>
        <source>Nawiew</source>
        <translation>Supply</translation>
    </message>
    <message>
        <source>Odzysk</source>
        <translation>Recovery</translation>
    </message>
    <message>
        <source>Wyrzut</source>
        <translation>Exhaust</translation>
    </message>
    <message>
        <source>Wywiew</source>
        <translation>Extract</translation>
    </message>
    <message>
        <source>Wentylator nawiew:</source>
        <translation>Supply fan:</translation>
    </message>
    <message>
        <source>0 %</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Wentylator wywiew:</source>
        <translation>Extract fan:</translation>
    </message>
    <message>
        <source>Temperatura:</source>
        <translation>Temperature:</translation>
    </message>
    <message>
        <source>0,0 C</source>
        <translation>0.0 C</translation>
    </message>
    <message>
        <source>Wilgotnosc:</source>
        <translation>Humidity:</translation>
    </message>
    <message>
        <source>Cisnienie:</source>
        <translation>Pressure:</translation>
    </message>
    <message>
        <source>0 hPa</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tryb Pracy</source>
        <translation>Operating Mode</translation>
    </message>
    <message>
        <source>Wietrzenie</source>
        <translation>Airing</translation>
    </message>
    <message>
        <source>Impreza</source>
        <translation>Party</translation>
    </message>
    <message>
        <source>Otwarte Okno</source>
        <translation>Open Window</translation>
    </message>
    <message>
        <source>Pusty Dom</source>
        <translation>Empty House</translation>
    </message>
    <message>
        <source>1 Osoba</source>
        <translation>1 Person</translation>
    </message>
    <message>
        <source>2 Osoby</source>
        <translation>2 People</translation>
    </message>
    <message>
        <source>3 Osoby</source>
        <translation>3 People</translation>
    </message>
    <message>
        <source>4 Osoby</source>
        <translation>4 People</translation>
    </message>
    <message>
        <source>WYL</source>
        <translation>OFF</translation>
    </message>
    <message>
        <source>WEJSCIA WYJSCIA</source>
        <translation>INPUTS OUTPUTS</translation>
    </message>
    <message>
        <source>Bypass</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Auto Bypass</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Jonizator</source>
        <translation>Ioniser</translation>
    </message>
    <message>
        <source>Przekaznik 1</source>
        <translation>Relay 1</translation>
    </message>
    <message>
        <source>Przekaznik 2</source>
        <translation>Relay 2</translation>
    </message>
    <message>
        <source>SSR 1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SSR 2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Wej 1</source>
        <translation>In 1</translation>
    </message>
    <message>
        <source>Wej 2</source>
        <translation>In 2</translation>
    </message>
    <message>
        <source>Wej 3</source>
        <translation>In 3</translation>
    </message>
    <message>
        <source>Wej 4</source>
        <translation>In 4</translation>
    </message>
    <message>
        <source>Ostatnie Dane: </source>
        <translation>Last Data: </translation>
    </message>
    <message>
        <source>Not Connected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Software ver: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Firmware ver: 0.00</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Style:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>USTAWIENIA</source>
        <translation>SETTINGS</translation>
    </message>
    <message>
        <source>Wi-Fi Konfiguracja Polaczenia</source>
        <translation>Wi-Fi Connection Setup</translation>
    </message>
    <message>
        <source>SSID:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Haslo:</source>
        <translation>Password:</translation>
    </message>
    <message>
        <source>Static IP</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Dynamic IP</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IP:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Gateway</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>192.168.1.1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Konfiguruj</source>
        <translation>Configure</translation>
    </message>
    <message>
        <source>Pokaz</source>
        <translation>Show</translation>
    </message>
    <message>
        <source>Wi-Fi type</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ustawienia</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>Temp Lato. &gt;:</source>
        <translation>Summer Temp. &gt;:</translation>
    </message>
    <message>
        <source>19</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Jesli wiecej niz 19C</source>
        <translation>If More Than 19 C</translation>
    </message>
    <message>
        <source>OFF</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Normal</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>15 Min</source>
        <translation>15 Min</translation>
    </message>
    <message>
        <source>Wygaszacz:</source>
        <translation>Screen saver:</translation>
    </message>
    <message>
        <source>ON</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Jezyk:</source>
        <translation>Language:</translation>
    </message>
    <message>
        <source>Polski</source>
        <translation>Polski</translation>
    </message>
    <message>
        <source>English</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Autom. Grzalka</source>
        <translation>Auto Heater</translation>
    </message>
    <message>
        <source>&lt; temp</source>
        <translation>&lt; temp</translation>
    </message>
    <message>
        <source>-1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Podswietlenie:</source>
        <translation>Backlight:</translation>
    </message>
    <message>
        <source>20</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Filtry:</source>
        <translation>Filters:</translation>
    </message>
    <message>
        <source>Szacowana data zużycia filtrów, z tempa spadku w historii</source>
        <translation>Estimated date the filters are worn out, from their decline in the history</translation>
    </message>
    <message>
        <source>Filtry RST</source>
        <translation>Reset filters</translation>
    </message>
    <message>
        <source>Zapisz</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Zaawansowane</source>
        <translation>Advanced</translation>
    </message>
    <message>
        <source>Wentylatory %</source>
        <translation>Fans %</translation>
    </message>
    <message>
        <source>Naw</source>
        <translation>Sup</translation>
    </message>
    <message>
        <source>Wyw</source>
        <translation>Ext</translation>
    </message>
    <message>
        <source>Wietrzenie:</source>
        <translation>Airing:</translation>
    </message>
    <message>
        <source>90</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>100</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Impreza:</source>
        <translation>Party:</translation>
    </message>
    <message>
        <source>75</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>85</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Otwarte Okno:</source>
        <translation>Open Window:</translation>
    </message>
    <message>
        <source>30</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pusty Dom:</source>
        <translation>Empty House:</translation>
    </message>
    <message>
        <source>10</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>1 Osoba:</source>
        <translation>1 Person:</translation>
    </message>
    <message>
        <source>35</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>2 Osoby:</source>
        <translation>2 People:</translation>
    </message>
    <message>
        <source>40</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>50</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>3 Osoby:</source>
        <translation>3 People:</translation>
    </message>
    <message>
        <source>60</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>4 Osoby:</source>
        <translation>4 People:</translation>
    </message>
    <message>
        <source>70</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Temperatury</source>
        <translation>Temperatures</translation>
    </message>
    <message>
        <source>Temp. Nawiewu</source>
        <translation>Supply Temp.</translation>
    </message>
    <message>
        <source>min</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>max</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>24</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nagrzewnica wtórna </source>
        <translation>Secondary heater </translation>
    </message>
    <message>
        <source>Temp. Za Nagrz.</source>
        <translation>Temp. After Heater</translation>
    </message>
    <message>
        <source>Regulacja:</source>
        <translation>Control:</translation>
    </message>
    <message>
        <source>z Pomieszczenia</source>
        <translation>from Room</translation>
    </message>
    <message>
        <source>z Nawiewu</source>
        <translation>from Supply</translation>
    </message>
    <message>
        <source>z Wywiewu</source>
        <translation>from Extract</translation>
    </message>
    <message>
        <source>Kominek</source>
        <translation>Fireplace</translation>
    </message>
    <message>
        <source>Redukcja  %</source>
        <translation>Reduction  %</translation>
    </message>
    <message>
        <source>Temp. Rozmrazania</source>
        <translation>Defrost Temp.</translation>
    </message>
    <message>
        <source>5</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Metoda Rozmrazania</source>
        <translation>Defrost Method</translation>
    </message>
    <message>
        <source>Wył went Nawiew</source>
        <translation>Supply fan off</translation>
    </message>
    <message>
        <source>Załącz Grzałke.</source>
        <translation>Switch on the heater.</translation>
    </message>
    <message>
        <source>BYPASS</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Temp. Min. Przed Reku</source>
        <translation>Min. Temp. Before Exchanger</translation>
    </message>
    <message>
        <source>-5</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>GWC</source>
        <translation>GHE</translation>
    </message>
    <message>
        <source>Praca h</source>
        <translation>Run h</translation>
    </message>
    <message>
        <source>3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stop h</source>
        <translation>Stop h</translation>
    </message>
    <message>
        <source>1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Lato &gt;</source>
        <translation>Summer &gt;</translation>
    </message>
    <message>
        <source>18</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Zima &lt;</source>
        <translation>Winter &lt;</translation>
    </message>
    <message>
        <source>15</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Podbicia</source>
        <translation>Boosts</translation>
    </message>
    <message>
        <source>%</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Jesli CO2 &gt; </source>
        <translation>If CO2 &gt; </translation>
    </message>
    <message>
        <source>Jesli Wilg. &gt; </source>
        <translation>If Hum. &gt; </translation>
    </message>
    <message>
        <source>Okap (I1)</source>
        <translation>Hood (I1)</translation>
    </message>
    <message>
        <source>Lazienka (I2)</source>
        <translation>Bathroom (I2)</translation>
    </message>
    <message>
        <source>Gdy Tryb ON &gt; Wlacz</source>
        <translation>When mode ON &gt; switch on</translation>
    </message>
    <message>
        <source>REL 1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>REL 2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Serwer</source>
        <translation>Server</translation>
    </message>
    <message>
        <source>Serwer 1</source>
        <translation>Server 1</translation>
    </message>
    <message>
        <source>Serwer 2</source>
        <translation>Server 2</translation>
    </message>
    <message>
        <source>Harmonogram Pracy</source>
        <translation>Weekly Schedule</translation>
    </message>
    <message>
        <source>Tryb Podstawowy:</source>
        <translation>Basic Mode:</translation>
    </message>
    <message>
        <source>Wyjscie</source>
        <translation>Output</translation>
    </message>
    <message>
        <source>Pon</source>
        <translation>Mon</translation>
    </message>
    <message>
        <source>00</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>01</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>02</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>03</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>04</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>05</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>06</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>07</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>08</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>09</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>11</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>12</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>13</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>14</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>16</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>17</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>21</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>22</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>23</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not Use</source>
        <translation>Not used</translation>
    </message>
    <message>
        <source>SSR1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SSR2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>REL1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>REL2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Wto</source>
        <translation>Tue</translation>
    </message>
    <message>
        <source>Sro</source>
        <translation>Wed</translation>
    </message>
    <message>
        <source>Czw</source>
        <translation>Thu</translation>
    </message>
    <message>
        <source>Pia</source>
        <translation>Fri</translation>
    </message>
    <message>
        <source>Sob</source>
        <translation>Sat</translation>
    </message>
    <message>
        <source>Nie</source>
        <translation>Sun</translation>
    </message>
    <message>
        <source>P-N</source>
        <translation>Mon-Sun</translation>
    </message>
    <message>
        <source>Initialization.....</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Historia</source>
        <translation>History</translation>
    </message>
    <message>
        <source>(za mało danych)</source>
        <translation>(not enough data)</translation>
    </message>
    <message>
        <source>(bez zużycia)</source>
        <translation>(not wearing)</translation>
    </message>
    <message numerus="yes">
        <source>(dni do wymiany: około %n)</source>
        <translation>
            <numerusform>(about %n day)</numerusform>
            <numerusform>(about %n days)</numerusform>
        </translation>
    </message>
    <message>
        <source>Skanuj..</source>
        <translation>Scan..</translation>
    </message>
    <message>
        <source>Aktualizuj..</source>
        <translation>Update..</translation>
    </message>
    <message>
        <source>Tryb</source>
        <translation>Mode</translation>
    </message>
    <message>
        <source>Strony okna</source>
        <translation>Window pages</translation>
    </message>
    <message>
        <source>Sygnał Wi-Fi</source>
        <translation>Wi-Fi signal</translation>
    </message>
</context>
<context>
    <name>NetworksWindow</name>
    <message>
        <source>Networks</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Lista Sieci Wi-Fi</source>
        <translation>Wi-Fi Network List</translation>
    </message>
    <message>
        <source>Wcisnij (Skanuj) aby rozpoczac wyszukiwanie dostepnych sieci Wi-Fi </source>
        <translation>Press (Scan) to start searching for available Wi-Fi networks </translation>
    </message>
    <message>
        <source>Po wybraniu sieci (Wybierz) wpisz jej haslo i nacisnij Konfiguruj, aby wyslac konfiguracje do centrali.</source>
        <translation>After choosing a network (Choose), type its password and press Configure to send the configuration to the unit.</translation>
    </message>
    <message>
        <source>Skanuj..</source>
        <translation>Scan..</translation>
    </message>
    <message>
        <source>Wybierz</source>
        <translation>Choose</translation>
    </message>
    <message>
        <source>Anuluj</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Nazwa sieci</source>
        <translation>Network Name</translation>
    </message>
    <message>
        <source>Zabezpieczenie</source>
        <translation>Auth Mode</translation>
    </message>
    <message>
        <source>Sygnał</source>
        <translation>Signal</translation>
    </message>
    <message>
        <source>Zabezpieczenie sieci</source>
        <translation>Network security</translation>
    </message>
    <message>
        <source>Sygnał sieci</source>
        <translation>Network signal</translation>
    </message>
</context>
<context>
    <name>QTabBar</name>
    <message>
        <source>Scroll Left</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Scroll Right</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>RegistrationWindow</name>
    <message>
        <source>Registering</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rejestracja Konta Vantorel</source>
        <translation>Vantorel Account Registration</translation>
    </message>
    <message>
        <source>Rejestracja</source>
        <translation>Registration</translation>
    </message>
    <message>
        <source>Login</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Haslo</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>Powtorz Haslo</source>
        <translation>Repeat Password</translation>
    </message>
    <message>
        <source>Email</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Typ Centrali</source>
        <translation>Unit Type</translation>
    </message>
    <message>
        <source>EID: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>1. The Vantorel unit must be in configuration mode. If no EID is shown, the unit was not recognised.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>2. Keep your password. A lost account can be reset by writing to the maker with your EID; previous data is lost.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>3. Your EID number is identification number of your Vantorel device.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rejestruj</source>
        <translation>Register</translation>
    </message>
    <message>
        <source>Anuluj</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>TrayIcon</name>
    <message>
        <source>Pokaż okno</source>
        <translation>Show window</translation>
    </message>
    <message>
        <source>Tryb pracy</source>
        <translation>Mode</translation>
    </message>
    <message>
        <source>Wyloguj</source>
        <translation>Log out</translation>
    </message>
    <message>
        <source>Zakończ</source>
        <translation>Quit</translation>
    </message>
    <message>
        <source>Nie zalogowano</source>
        <translation>Not logged in</translation>
    </message>
    <message>
        <source>Centrala raportuje</source>
        <translation>The unit is reporting</translation>
    </message>
    <message>
        <source>Centrala nie raportuje</source>
        <translation>The unit is not reporting</translation>
    </message>
    <message>
        <source>Brak połączenia z serwerem</source>
        <translation>Server not reachable</translation>
    </message>
</context>
<context>
    <name>UpdateWindow</name>
    <message>
        <source>Update Software Check...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Vantorel Firmware.  (Wykonywac w trybie konfiguracji.)</source>
        <translation>Vantorel Firmware.  (Run in configuration mode.)</translation>
    </message>
    <message>
        <source>Firmware ver. nr.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>0 %</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Wybierz....</source>
        <translation>Choose....</translation>
    </message>
    <message>
        <source>ESP32 WiFi Firmware.   (Wykonywac w trybie Normalnym, Zalogowanym..)</source>
        <translation>ESP32 WiFi Firmware.   (Run in Normal mode, logged in..)</translation>
    </message>
    <message>
        <source>TAK</source>
        <translation>YES</translation>
    </message>
    <message>
        <source>Anuluj</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Nowe Funkcje.</source>
        <translation>New Functions.</translation>
    </message>
    <message>
        <source>Nazwa Pliku:</source>
        <translation>File Name:</translation>
    </message>
    <message>
        <source>Obrazy oprogramowania centrali</source>
        <translation>Unit firmware images</translation>
    </message>
    <message>
        <source>Tryb konfiguracji WŁ</source>
        <translation>Config Mode ON</translation>
    </message>
    <message>
        <source>Tryb konfiguracji WYŁ</source>
        <translation>Config Mode OFF</translation>
    </message>
    <message>
        <source>Obrazy oprogramowania modułu Wi-Fi</source>
        <translation>Wi-Fi module firmware images</translation>
    </message>
</context>
</TS>
